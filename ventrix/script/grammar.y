/* The grammar of the script language. Each action hands its rule to one
   function of CompileState (compile_rules.cpp); YYERROR starts the parser's
   error recovery after an action's own diagnostic, YYABORT stops the compile. */

%code top {
#include <cstring>
namespace kelvra::ventrix::script {
const char* parserMessage(const char* text);
}
/* The parser's own messages, in this language's wording. */
#define YY_(Msgid) ::kelvra::ventrix::script::parserMessage(Msgid)
}

%code requires {
#include "ventrix/script/compile_state.h"
#include "ventrix/script/tokens.h"
}

%code provides {
int vxlex(VXSTYPE* value, void* scanner);
}

%code {
/* Stacks start at 200 entries, double when full and stop at 10000. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

using kelvra::ventrix::script::Opcode;
using kelvra::ventrix::script::Outcome;

static void vxerror(void* scanner, kelvra::ventrix::script::CompileState& cs, const char* message) {
    (void)scanner;
    cs.reportError(message);
}

#define VX_ACT(call) \
    do { switch (call) { case Outcome::kRecover: YYERROR; case Outcome::kStop: YYABORT; case Outcome::kOk: break; } } while (0)
}

%define api.prefix {vx}
%define api.pure full
%define api.value.type {kelvra::ventrix::script::SemanticValue}
%lex-param {void* scanner}
%parse-param {void* scanner} {kelvra::ventrix::script::CompileState& cs}

%token IDSTRING 258 QSTRING 259 NUMBER 260 CONSTSCRIPT 261
%token OBJECT_KEYWORD 262 DEFINE_KEYWORD 263 IF_KEYWORD 264 ELSE_KEYWORD 265 WHILE_KEYWORD 266
%token LOG_AND 267 LOG_OR 268 NOT_EQ 269 EQ 270 UMINUS 271

%left LOG_AND LOG_OR
%precedence '!'
%left '&' '|' '^'
%left '+' '-'
%left '*' '/'
%precedence UMINUS

%start initial_script

%%

/* initial_script -> statement_list (the top level's list is built in place, see topList) */
initial_script: top_statement_list { cs.result = $1.code; } ;

top_statement_list: statement { cs.topList($$, $1); }
    | top_statement_list statement { cs.statementListMore($$, $1, $2); }
    ;

/* statement_list -> statement | statement_list statement */
statement_list: statement { $$ = $1; }
    | statement_list statement { cs.statementListMore($$, $1, $2); }
    ;

/* statement -> assignment ; | call_statement ; | declaration ; | script_call ; | if | while | error ; | error } */
statement: assignment ';' { $$ = $1; }
    | call_statement ';' { $$ = $1; }
    | object_declaration ';' { cs.emptyCode($$); }
    | definition ';' { cs.emptyCode($$); }
    | script_call ';' { $$ = $1; }
    | if_statement { $$ = $1; }
    | while_statement { $$ = $1; }
    | error ';' { cs.errorStatement($$); }
    | error '}' { cs.errorStatement($$); }
    ;

/* while_statement -> while ( condition ) block */
while_statement: WHILE_KEYWORD '(' condition ')' block { cs.whileStatement($$, $3, $5); } ;

/* if_statement -> if ( condition ) block [else block] */
if_statement: IF_KEYWORD '(' condition ')' block { cs.ifStatement($$, $3, $5); }
    | IF_KEYWORD '(' condition ')' block ELSE_KEYWORD block { cs.ifElseStatement($$, $3, $5, $7); }
    ;

/* definition -> define name literal */
definition: DEFINE_KEYWORD IDSTRING literal { VX_ACT(cs.definition($2, $3)); } ;

/* object_declaration -> object type name | object_declaration , name */
object_declaration: OBJECT_KEYWORD IDSTRING IDSTRING { VX_ACT(cs.objectDeclaration($$, $2, $3)); }
    | object_declaration ',' IDSTRING { VX_ACT(cs.moreObjects($$, $1, $3)); }
    ;

/* assignment -> property = expression */
assignment: property '=' expression { VX_ACT(cs.assignment($$, $1, $3)); } ;

/* script_call -> property ( ) | %constant ( ) */
script_call: property '(' ')' { VX_ACT(cs.propertyScriptCall($$, $1)); }
    | CONSTSCRIPT '(' ')' { cs.constantScriptCall($$, $1); }
    ;

/* call_statement -> call */
call_statement: call { cs.callStatement($$, $1); } ;

/* call -> name ( arguments ) | object : method ( arguments ) */
call: IDSTRING '(' argument_list ')' { VX_ACT(cs.routineCall($$, $1, $3)); }
    | IDSTRING ':' IDSTRING '(' argument_list ')' { VX_ACT(cs.methodCall($$, $1, $3, $5)); }
    ;

/* argument_list -> empty | expression | argument_list , expression */
argument_list: %empty { cs.noArguments($$); }
    | expression { cs.firstArgument($$, $1); }
    | argument_list ',' expression { cs.moreArguments($$, $1, $3); }
    ;

/* condition -> comparison | ( condition ) | condition && condition | condition || condition | ! condition */
condition: expression EQ expression { VX_ACT(cs.comparison($$, $1, Opcode::CMPEQ, $3, Outcome::kRecover)); }
    | expression NOT_EQ expression { VX_ACT(cs.comparison($$, $1, Opcode::CMPNE, $3, Outcome::kRecover)); }
    | expression '>' expression { VX_ACT(cs.comparison($$, $1, Opcode::CMPGT, $3, Outcome::kStop)); }
    | expression '<' expression { VX_ACT(cs.comparison($$, $1, Opcode::CMPLT, $3, Outcome::kRecover)); }
    | '(' condition ')' { $$ = $2; }
    | condition LOG_AND condition { cs.joinConditions($$, $1, Opcode::AND, $3); }
    | condition LOG_OR condition { cs.joinConditions($$, $1, Opcode::OR, $3); }
    | '!' condition { cs.notCondition($$, $2); }
    ;

/* expression -> primary | ( expression ) | - expression | expression op expression */
expression: primary { $$ = $1; }
    | '(' expression ')' { $$ = $2; }
    | '-' expression %prec UMINUS { VX_ACT(cs.negate($$, $2)); }
    | expression '+' expression { VX_ACT(cs.arithmetic($$, $1, Opcode::ADD, $3)); }
    | expression '-' expression { VX_ACT(cs.arithmetic($$, $1, Opcode::SUB, $3)); }
    | expression '*' expression { VX_ACT(cs.arithmetic($$, $1, Opcode::MUL, $3)); }
    | expression '/' expression { VX_ACT(cs.arithmetic($$, $1, Opcode::DIV, $3)); }
    | expression '&' expression { VX_ACT(cs.arithmetic($$, $1, Opcode::AND, $3)); }
    | expression '|' expression { VX_ACT(cs.arithmetic($$, $1, Opcode::OR, $3)); }
    | expression '^' expression { VX_ACT(cs.arithmetic($$, $1, Opcode::XOR, $3)); }
    ;

/* primary -> literal | property | call */
primary: literal { cs.pushLiteral($$, $1); }
    | property { cs.pushProperty($$, $1); }
    | call { $$ = $1; }
    ;

/* literal -> string | number | script | object */
literal: string_literal { $$ = $1; $$.kind = 1; }
    | number_literal { $$ = $1; $$.kind = 0; }
    | script_value { $$ = $1; $$.kind = 2; }
    | object_reference { $$ = $1; }
    ;

/* property -> object . name */
property: IDSTRING '.' IDSTRING { VX_ACT(cs.property($$, $1, $3)); } ;

/* object_reference -> name */
object_reference: IDSTRING { VX_ACT(cs.objectReference($$, $1)); } ;

/* script_value -> block | %constant */
script_value: block { cs.scriptLiteral($$, $1); }
    | CONSTSCRIPT { $$ = $1; }
    ;

/* block -> { statement_list } */
block: '{' statement_list '}' { $$ = $2; } ;

/* string_literal -> "text" */
string_literal: QSTRING { $$ = $1; } ;

/* number_literal -> number */
number_literal: NUMBER { $$ = $1; } ;

%%

static_assert(IDSTRING == kelvra::ventrix::script::token::IDSTRING && EQ == kelvra::ventrix::script::token::EQ &&
                  CONSTSCRIPT == kelvra::ventrix::script::token::CONSTSCRIPT,
              "grammar token codes must match tokens.h");

namespace kelvra::ventrix::script {

const char* parserMessage(const char* text) {
    if (std::strcmp(text, "syntax error") == 0) return "parse error";
    if (std::strcmp(text, "memory exhausted") == 0) return "parser stack overflow";
    return text;
}

int runParser(void* scanner, CompileState& cs) { return vxparse(scanner, cs); }

}  // namespace kelvra::ventrix::script
