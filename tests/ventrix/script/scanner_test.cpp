// Scanner cases: token codes and values of small texts, constants resolved at
// scan time, literal escapes, line bookkeeping, and the fatal long token.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/ventrix/script/script_fixture.h"
#include "ventrix/script/token_stream.h"
#include "ventrix/script/tokens.h"

namespace kelvra::ventrix::script::test {
namespace {

namespace tk = ventrix::script::token;

// One expected token: the code is always compared, and the text or number only when it is set.
struct Expected {
    int code;
    std::optional<std::string> text;     // IDSTRING, QSTRING
    std::optional<std::int64_t> number;  // NUMBER
};

Expected Id(const char* text) { return {tk::IDSTRING, text, std::nullopt}; }
Expected Str(std::string text) { return {tk::QSTRING, std::move(text), std::nullopt}; }
Expected Num(std::int64_t n) { return {tk::NUMBER, std::nullopt, n}; }
// The cast through unsigned char makes a high byte such as '\xe9' give code 0xe9 rather than a
// negative int, which matches HighBytes' Tok(0xe9).
Expected Ch(char c) { return {static_cast<unsigned char>(c), std::nullopt, std::nullopt}; }
Expected Tok(int code) { return {code, std::nullopt, std::nullopt}; }

struct ScanCase {
    const char* name;
    std::string_view text;
    // Every case is scanned to its end, and errors is compared with stream.errorCount() only after
    // that.
    std::vector<Expected> tokens;  // without the final end of input
    int errors;
};

// Collects tokens up to kEnd, which is left out. The guard of 1000 means a stream that never
// reports kEnd ends in a size mismatch instead of a hang.
std::vector<ScannedToken> scanAll(TokenStream& stream) {
    std::vector<ScannedToken> tokens;
    for (int guard = 0; guard < 1000; ++guard) {
        ScannedToken token = stream.next_token();
        if (token.code == tk::kEnd) break;
        tokens.push_back(token);
    }
    return tokens;
}

class Scanner : public ::testing::TestWithParam<ScanCase> {
protected:
    // TRUE and GREETING are what the NumberConstant and StringConstant cases resolve while
    // scanning, on top of the shared catalogue.
    Scanner() {
        registerTestCatalogue(registry);
        registry.register_number("TRUE", 1);
        registry.register_string("GREETING", "hello");
    }
    Registry registry;
    MessageLog log;
};

TEST_P(Scanner, Tokens) {
    const ScanCase& c = GetParam();
    TokenStream stream(c.text, registry, log);
    std::vector<ScannedToken> tokens = scanAll(stream);
    // ASSERT stops before the loop when the counts differ, so the indexing below stays in range;
    // the log shows any scanner errors.
    ASSERT_EQ(tokens.size(), c.tokens.size()) << log.text();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE("token " + std::to_string(i));
        EXPECT_EQ(tokens[i].code, c.tokens[i].code);
        if (c.tokens[i].text) {
            // Texts are compared as C strings through valueText, while numbers compare the raw
            // value.
            EXPECT_STREQ(valueText(tokens[i].value), c.tokens[i].text->c_str());
        }
        if (c.tokens[i].number) {
            EXPECT_EQ(tokens[i].value, *c.tokens[i].number);
        }
    }
    EXPECT_EQ(stream.errorCount(), c.errors);
}

// Keywords match whole words in any letter case. A number is digits with an optional fraction that
// is dropped, so "5." gives 5 then '.', and "1.2.3" scans as 1.2 then .3, giving 1 and 0. Values
// wrap to 32 bits: 99999999999 minus 23 times 4294967296 is 1215752191, and 2147483648 becomes
// -2147483648. An unknown #NAME gives 0 silently, while an unknown $NAME or %NAME counts one
// error. In literals '/' escapes, a hex escape takes at most two digits, and a backslash stays as
// typed.
const ScanCase kScanCases[] = {
    {"KeywordsAnyCase", "OBJECT dialog main; object dialog main;",
     {Tok(tk::OBJECT_KEYWORD), Id("dialog"), Id("main"), Ch(';'), Tok(tk::OBJECT_KEYWORD), Id("dialog"), Id("main"),
      Ch(';')},
     0},
    {"KeywordsAreWholeWords", "Objects iffy While IF elsE DEFINE",
     {Id("Objects"), Id("iffy"), Tok(tk::WHILE_KEYWORD), Tok(tk::IF_KEYWORD), Tok(tk::ELSE_KEYWORD),
      Tok(tk::DEFINE_KEYWORD)},
     0},
    {"AssignVersusEquals", "a=b a==b a!=b", {Id("a"), Ch('='), Id("b"), Id("a"), Tok(tk::EQ), Id("b"), Id("a"),
                                             Tok(tk::NOT_EQ), Id("b")}, 0},
    {"LogicalOperators", "&& || & | ! ^", {Tok(tk::LOG_AND), Tok(tk::LOG_OR), Ch('&'), Ch('|'), Ch('!'), Ch('^')}, 0},
    {"NoNegativeLiterals", "-5", {Ch('-'), Num(5)}, 0},
    {"NumberForms", "12.75 .5 5. 1.2.3", {Num(12), Num(0), Num(5), Ch('.'), Num(1), Num(0)}, 0},
    {"NumberWraps", "99999999999 4294967296 2147483648", {Num(1215752191), Num(0), Num(-2147483648LL)}, 0},
    {"CommentEndsAtNewline", "abc // comment ; \"x\n+", {Id("abc"), Ch('+')}, 0},
    {"SlashIsDivision", "a / b", {Id("a"), Ch('/'), Id("b")}, 0},
    {"NumberConstant", "#TRUE #NOSUCH", {Num(1), Num(0)}, 0},
    {"StringConstant", "$GREETING", {Str("hello")}, 0},
    {"UndefinedStringIsEmpty", "$NOSUCH x", {Str(""), Id("x")}, 1},
    {"UndefinedScriptIsNull", "%NOSUCH", {Tok(tk::CONSTSCRIPT)}, 1},
    {"LoneSigils", "# $ % #1", {Ch('#'), Ch('$'), Ch('%'), Ch('#'), Num(1)}, 0},
    {"BackslashesStay", "\"C:\\WINDOWS\\SYSTEM\"", {Str("C:\\WINDOWS\\SYSTEM")}, 0},
    {"DoubleSlash", "\"a//b\"", {Str("a/b")}, 0},
    {"HexEscapes", "\"/x41/x42 /x414 /X4a /xg\"", {Str("AB A4 J xg")}, 0},
    {"LetterEscapesAnyCase", "\"/n/T/r/B/f/q/\"\"", {Str("\n\t\r\b\fq\"")}, 0},
    {"LiteralKeepsLetterCase", "\"While\"", {Str("While")}, 0},
    {"UnterminatedEndsAtLineEnd", "\"abc\r\nx", {Str("abc\r"), Id("x")}, 0},
    {"SlashBeforeNewlineDropped", "\"ab/\nx", {Str("ab"), Id("x")}, 0},
    {"EndInsideLiteralDiscardsIt", "x \"abc", {Id("x")}, 0},
    {"ControlCharactersAreTokens", "\f\v", {Ch('\f'), Ch('\v')}, 0},
    {"HighBytes", "\xe9 \"\xe9\"", {Tok(0xe9), Str("\xe9")}, 0},
    {"ZeroByteIsUndefinedToken", std::string_view("a\0b", 3), {Id("a"), Tok(tk::kUndefined), Id("b")}, 0},
    {"ConstScriptAfterDefinitionOnly", "%S", {Tok(tk::CONSTSCRIPT)}, 1},
};

// Each instance is named after its case's name field, so a failure reports, for example,
// NumberWraps.
INSTANTIATE_TEST_SUITE_P(Script, Scanner, ::testing::ValuesIn(kScanCases), caseName<ScanCase>);

TEST(ScannerLiteral, LongLiteralKeepsFirst255Characters) {
    Registry registry;
    MessageLog log;
    // The literal holds 300 'a' and then an escape. Only the first 255 characters survive, so the
    // trailing /x41 never reaches the value.
    std::string text(1, '"');
    text.append(300, 'a');
    text.append("/x41\"");
    TokenStream stream(text, registry, log);
    ScannedToken token = stream.next_token();
    ASSERT_EQ(token.code, tk::QSTRING);
    EXPECT_EQ(std::string(valueText(token.value)), std::string(255, 'a'));
}

TEST(ScannerLiteral, UndefinedScriptGivesNullScript) {
    Registry registry;
    MessageLog log;
    TokenStream stream("%NOSUCH", registry, log);
    EXPECT_EQ(valueList(stream.next_token().value), nullScript());
    EXPECT_EQ(log.text(), "Error:\"Undefined script\", line 1:\"\", near \"%NOSUCH\".\n");
}

// Reads tokensToRead tokens, then checks the zero-based line number, the recorded text of that
// line and the text of the last token.
struct LineCase {
    const char* name;
    std::string_view text;
    int tokensToRead;
    int lineNumber;
    std::string lineText;
    std::string tokenText;
};

class ScannerLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScannerLines, TrackLineAndToken) {
    Registry registry;
    MessageLog log;
    TokenStream stream(GetParam().text, registry, log);
    for (int i = 0; i < GetParam().tokensToRead; ++i) stream.next_token();
    EXPECT_EQ(stream.lineNumber(), GetParam().lineNumber);
    EXPECT_EQ(stream.lineText(), GetParam().lineText);
    EXPECT_EQ(stream.tokenText(), GetParam().tokenText);
}

const LineCase kLineCases[] = {
    {"FirstLineHasEmptyText", "abc def", 2, 0, "", "def"},
    {"ThirdLineWithCarriageReturn", "a\r\nb\r\nc d\r\n", 3, 2, "c d\r", "c"},
    {"EmptyLinesCount", "\n\n\nx", 1, 3, "x", "x"},
    {"LiteralLeavesClosingQuote", "\"abc\" ", 1, 0, "", "\""},
    {"LineTextCutAt499", std::string_view("\nzz"), 1, 1, "zz", "zz"},
    {"NewlineInLiteralKeepsOldLineText", "x\n\"ab\ncd", 3, 2, "\"ab", "cd"},
};

INSTANTIATE_TEST_SUITE_P(Script, ScannerLines, ::testing::ValuesIn(kLineCases), caseName<LineCase>);

TEST(ScannerLines, LongLineTextKeepsFirst499Characters) {
    Registry registry;
    MessageLog log;
    // The second line is 600 characters long, and only its first 499 are recorded as line text.
    std::string text(1, '\n');
    text.append(600, 'q');
    TokenStream stream(text, registry, log);
    stream.next_token();
    EXPECT_EQ(stream.lineText(), std::string(499, 'q'));
}

TEST(ScannerLines, TokensBelowBufferSizeScan) {
    Registry registry;
    MessageLog log;
    // A first-line identifier of 16382 characters, then a line whose newline token is 16382 long.
    std::string text(16382, 'r');
    text.append(1, '\n');
    text.append(16381, 'q');
    TokenStream stream(text, registry, log);
    EXPECT_EQ(stream.next_token().code, tk::IDSTRING);
    EXPECT_EQ(stream.tokenText().size(), 16382u);
    EXPECT_EQ(stream.next_token().code, tk::IDSTRING);
    EXPECT_EQ(stream.tokenText().size(), 16381u);
    EXPECT_EQ(stream.next_token().code, tk::kEnd);
}

using ScannerFatal = ::testing::Test;

TEST(ScannerFatal, TokenOf16383CharactersEndsProgram) {
    // One character past the longest token that scans ends the process with code 1 and the
    // overflow message. EXPECT_EXIT runs the block in a child process, so the test binary keeps
    // going.
    std::string text(16383, 'q');
    EXPECT_EXIT(
        {
            Registry registry;
            MessageLog log;
            TokenStream stream(text, registry, log);
            while (stream.next_token().code != tk::kEnd) {
            }
        },
        ::testing::ExitedWithCode(1), "^fatal error - scanner input buffer overflow\n$");
}

TEST(ScannerFatal, LineOf16382CharactersAfterNewlineEndsProgram) {
    // The newline rule matches the newline with the whole following line.
    std::string text("x\n");
    text.append(16382, ' ');
    EXPECT_EXIT(
        {
            ScriptFixture fx;
            fx.compile(text);
        },
        ::testing::ExitedWithCode(1), "^fatal error - scanner input buffer overflow\n$");
}

}  // namespace
}  // namespace kelvra::ventrix::script::test
