; The test's DOS program (a .COM file): writes MARKER.TXT holding "DOS RAN"
; into the current folder and ends with exit code 0 (1 when it cannot).
        org 100h
        mov ah, 3Ch             ; create the file
        xor cx, cx
        mov dx, fileName
        int 21h
        jc failed
        mov bx, ax
        mov ah, 40h             ; write the text
        mov cx, textEnd - text
        mov dx, text
        int 21h
        mov ah, 3Eh             ; close it
        int 21h
        mov ax, 4C00h
        int 21h
failed: mov ax, 4C01h
        int 21h
fileName: db "MARKER.TXT", 0
text:     db "DOS RAN", 13, 10
textEnd:
