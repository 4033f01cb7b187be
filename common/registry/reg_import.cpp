// Reading a REGEDIT4 .reg file into the store: the code behind reg_import.h.
#include "common/registry/reg_import.h"

#include "common/base/file_io.h"
#include "common/registry/reg_parse.h"

namespace kelvra::registry {

namespace {

// The message names the change's line, so a store failure points at the line of the .reg file that
// caused it.
Error storeError(Store& store, const RegChange& change, RegStatus status) {
    std::string detail = statusName(status);
    if (status == ERROR_REGISTRY_IO_FAILED || status == ERROR_REGISTRY_CORRUPT) detail += " (" + store.lastError() + ")";
    return makeError("line " + std::to_string(change.line) + ": cannot apply: " + detail);
}

// Applies one change; current is the key the last section opened (0: none).
RegStatus apply(Store& store, const RegChange& change, HKEY& current) {
    // kOpenKey and kDeleteKey both close the previous section's handle first. Only kOpenKey leaves
    // a new one in current. The parser rejects values after a [-key] line, so a value change never
    // meets a current of 0.
    switch (change.kind) {
        case RegChange::Kind::kOpenKey:
            if (current) store.closeKey(current);
            current = 0;
            return store.createKey(change.key.root, change.key.subKey, "", &current);
        case RegChange::Kind::kDeleteKey: {
            if (current) store.closeKey(current);
            current = 0;
            RegStatus st = store.deleteTree(change.key.root, change.key.subKey);
            return st == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : st;  // already gone is what was asked
        }
        case RegChange::Kind::kSetValue:
            return store.setValue(current, change.name, change.value.type, change.value.bytes);
        case RegChange::Kind::kDeleteValue: {
            RegStatus st = store.deleteValue(current, change.name);
            // A value that is already missing counts as deleted, just as a missing key does.
            return st == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : st;
        }
    }
    // Reached only for a kind outside the enum.
    return ERROR_INVALID_PARAMETER;
}

}  // namespace

// The whole text is parsed before the transaction opens, so a malformed file touches nothing. The
// changes are applied in order, and commit is reached only when every one has succeeded.
Status importRegText(Store& store, std::string_view text) {
    auto changes = parseRegText(text);
    if (!changes) return changes.error();
    Transaction transaction(store);
    if (transaction.status() != ERROR_SUCCESS)
        return makeError(std::string("cannot import: ") + statusName(transaction.status()) + " (" + store.lastError() + ")");
    HKEY current = 0;
    for (const RegChange& change : *changes) {
        if (RegStatus st = apply(store, change, current); st != ERROR_SUCCESS) {
            // The open section's handle is released before the failure is returned, and the
            // transaction is left uncommitted.
            if (current) store.closeKey(current);
            return storeError(store, change, st);
        }
    }
    if (current) store.closeKey(current);
    if (RegStatus st = transaction.commit(); st != ERROR_SUCCESS)
        return makeError(std::string("cannot import: ") + statusName(st) + " (" + store.lastError() + ")");
    return success();
}

Status importRegFile(Store& store, const std::filesystem::path& file) {
    auto bytes = readWholeFile(file);
    if (!bytes) return bytes.error();
    // The bytes are passed through untouched; parseRegText picks the encoding from the byte-order
    // mark.
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (auto imported = importRegText(store, text); !imported) return makeError(file.string() + ": " + imported.error().message);
    return success();
}

}  // namespace kelvra::registry
