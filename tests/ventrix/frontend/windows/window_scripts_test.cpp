// Scripts that use the window types, run headless with answers, and the
// exact transcripts they must print.
#include <gtest/gtest.h>

#include "tests/ventrix/frontend/windows/window_fixture.h"

namespace kelvra::ventrix::frontend::windows::test {
namespace {

// The answers are queued into the scripted run before it starts and are taken in order by
// whichever window asks next. debug sets the platform's debug mode.
struct ScriptCase {
    const char* name;
    std::vector<std::string> answers;
    bool debug;
    std::string script;
    std::string transcript;
};

// A dialog "d" captioned Main with buttons b (300) and c (301), each action
// and handler script saying what it is.
const std::string kDialog = R"(
object dialog d; object button b, c;
d.backdrop = "back.bmp"; d.caption = "Main";
b.art = "button.bmp"; c.art = "button.bmp";
d.startup = { say("startup"); }; d.shutdown = { say("shutdown"); }; d.expired = { say("expired"); };
b.action = { say("b"); }; c.action = { say("c"); };
d:add_buttons(b, c);
)";

std::string caseName(const ::testing::TestParamInfo<ScriptCase>& param) { return param.param.name; }

class WindowScriptTest : public ::testing::TestWithParam<ScriptCase> {};

// Every case gets a fresh fixture with the same files: a 636 x 476 backdrop, 96 x 40 button art, a
// 20 x 10 slide and a four-byte sound.
TEST_P(WindowScriptTest, PrintsTranscript) {
    WindowFixture fx;
    fx.writeBitmap("back.bmp", 636, 476);
    fx.writeBitmap("button.bmp", 96, 40);
    fx.writeBitmap("slide.bmp", 20, 10);
    fx.writeFile("ding.wav", {'R', 'I', 'F', 'F'});
    for (const std::string& answer : GetParam().answers) fx.platform.addAnswer(answer);
    fx.platform.setDebugMode(GetParam().debug);
    EXPECT_EQ(fx.run(GetParam().script), GetParam().transcript);
}

// An answer that is a button id ends display() and runs that button's action after the window line
// and before shutdown. With no answer left, the window ends with 2. 400 runs expired instead of an
// action, and any other number just ends the window. With display(1), button answers print as
// clicks and run their actions while the window stays open, until a non-button answer comes or
// none is left.
const ScriptCase kDialogCases[] = {
    {"ButtonAnswerRunsActionAfterWindow", {"301"}, false, kDialog + "note(d:display()); note(d.result);",
     "[say] startup\n[dialog] Main -> 301\n[say] c\n[say] shutdown\n[note] 301\n[note] 301\n"},
    {"NoAnswerIsClosed", {}, false, kDialog + "note(d:display());",
     "[say] startup\n[dialog] Main -> 2\n[say] shutdown\n[note] 2\n"},
    {"CountdownRunsExpiredNotAction", {"400"}, false, kDialog + "note(d:display());",
     "[say] startup\n[dialog] Main -> 400\n[say] expired\n[say] shutdown\n[note] 400\n"},
    {"OtherNumberRunsNoAction", {"17"}, false, kDialog + "note(d:display());",
     "[say] startup\n[dialog] Main -> 17\n[say] shutdown\n[note] 17\n"},
    {"StayOpenClicksUntilNotAButton", {"300", "301", "5", "300"}, false,
     kDialog + "note(d:display(1)); note(d:display());",
     "[say] startup\n[click] 300\n[say] b\n[click] 301\n[say] c\n[dialog] Main -> 5\n[say] shutdown\n[note] 5\n"
     "[say] startup\n[dialog] Main -> 300\n[say] b\n[say] shutdown\n[note] 300\n"},
    {"StayOpenWithoutAnswersIsClosed", {"300"}, false, kDialog + "note(d:display(1));",
     "[say] startup\n[click] 300\n[say] b\n[dialog] Main -> 2\n[say] shutdown\n[note] 2\n"},
    {"EndFromActionEndsWindowOnce", {"300", "301"}, false,
     kDialog + "b.action = { say(\"b\"); note(d:end(7)); }; note(d:display(1)); note(d:display());",
     "[say] startup\n[click] 300\n[say] b\n[note] 1\n[dialog] Main -> 7\n[say] shutdown\n[note] 7\n"
     "[say] startup\n[dialog] Main -> 301\n[say] c\n[say] shutdown\n[note] 301\n"},
    {"EndWithZeroIsNoArtworkFailure", {"300"}, true,
     kDialog + "b.action = { note(d:end(0)); }; note(d:display(1)); say(\"after\");",
     "[say] startup\n[click] 300\n[note] 1\n[dialog] Main -> 0\n[say] shutdown\n[note] 0\n[say] after\n"},
    {"OpenDialogMethodsAnswerOne", {"300", "9"}, false,
     kDialog + "b.action = { note(d:refresh()); note(d:hide()); note(d:show()); note(d:minimize()); "
               "note(d:restore()); note(d:display()); };"
               "note(d:display(1)); note(d:refresh()); note(d:end(3)); note(d:show());",
     "[say] startup\n[click] 300\n[note] 1\n[note] 1\n[note] 1\n[note] 1\n[note] 1\n[note] -1\n"
     "[dialog] Main -> 9\n[say] shutdown\n[note] 9\n[note] 0\n[note] 0\n[note] 0\n"},
    {"StartupMayNotEndClosedDialog", {"301"}, false,
     kDialog + "d.startup = { note(d:end(5)); }; note(d:display());",
     "[note] 0\n[dialog] Main -> 301\n[say] c\n[say] shutdown\n[note] 301\n"},
};
// d:end called from an action returns 1 and ends the window with its argument, and in debug mode
// end(0) shows no artwork box. While the dialog is open, refresh, hide, show, minimize and restore
// answer 1, and a nested display answers -1 without taking an answer. Once the dialog is closed
// they answer 0, as does end called inside startup, which runs before the window opens.
INSTANTIATE_TEST_SUITE_P(Dialog, WindowScriptTest, ::testing::ValuesIn(kDialogCases),
                         caseName);

// A missing backdrop ends display with 0 and stops the calling run, with no shutdown and no later
// statements. Startup has already run, and the queued answer stays unused. Debug mode adds a box.
// Missing button art gives 1 in the same way. Only the run that called display stops: the nested
// failure in b's action ends that action, while the outer dialog finishes with shutdown and 300. A
// missing logo is not a failure.
const ScriptCase kArtworkCases[] = {
    {"MissingBackdropStopsScriptSilently", {"300"}, false,
     kDialog + "d.backdrop = \"none.bmp\"; say(\"before\"); note(d:display()); say(\"not reached\");",
     "[say] before\n[say] startup\n[dialog] Main -> 0\n"},
    {"MissingBackdropInDebugMode", {}, true,
     kDialog + "d.backdrop = \"none.bmp\"; note(d:display()); say(\"not reached\");",
     "[say] startup\n[dialog] Main -> 0\n[box] Damn You\nYou must specify backdrop artwork!\n"},
    {"MissingButtonArtInDebugMode", {"300"}, true,
     kDialog + "c.art = \"none.bmp\"; note(d:display()); say(\"not reached\");",
     "[say] startup\n[dialog] Main -> 1\n[box] Damn You\nYou must specify button artwork!\n"},
    {"MissingButtonArtStopsOnlyTheCallingRun", {"300", "301"}, false,
     kDialog + "object dialog e; object button x; e.backdrop = \"back.bmp\"; e.caption = \"Inner\";"
               "e:add_buttons(x); b.action = { note(e:display()); say(\"not reached\"); };"
               "note(d:display());",
     "[say] startup\n[dialog] Main -> 300\n[dialog] Inner -> 1\n[say] shutdown\n[note] 300\n"},
    {"MissingLogoIsNoFailure", {"300"}, true, kDialog + "d.logo = \"none.bmp\"; note(d:display());",
     "[say] startup\n[dialog] Main -> 300\n[say] b\n[say] shutdown\n[note] 300\n"},
};
INSTANTIATE_TEST_SUITE_P(Artwork, WindowScriptTest, ::testing::ValuesIn(kArtworkCases),
                         caseName);

// Ids count from 300 in the order objects are added, buttons and texts alike. Adding an object
// already in a dialog keeps its first place and id, so e gets 302 once, and neither its repeat nor
// adding b again changes anything. The clicks 302, 300 and 301 run e, b and c, and 1, which is not
// an id, ends the window. b stays in d, so e has no buttons and the answer 300 just ends e. Adding
// during display is ignored, which leaves e.id at 0 until e is added after the window closes.
const ScriptCase kListCases[] = {
    {"IdsCountFromThreeHundredAcrossButtonsAndTexts", {}, false,
     "object dialog d; object button b, c; object text t, u;"
     "d:add_buttons(b); d:add_texts(t, u); d:add_buttons(c);"
     "note(b.id); note(t.id); note(u.id); note(c.id);",
     "[note] 300\n[note] 301\n[note] 302\n[note] 303\n"},
    {"AddingTwiceKeepsPlaceAndId", {"302", "300", "301", "1"}, false,
     kDialog + "object button e; e.art = \"button.bmp\"; e.action = { say(\"e\"); };"
               "d:add_buttons(c, b, e, e); d:add_buttons(b); note(e.id); note(d:display(1));",
     "[note] 302\n[say] startup\n[click] 302\n[say] e\n[click] 300\n[say] b\n[click] 301\n[say] c\n"
     "[dialog] Main -> 1\n[say] shutdown\n[note] 1\n"},
    {"ObjectStaysInItsFirstDialog", {"300"}, false,
     kDialog + "object dialog e; e.backdrop = \"back.bmp\"; e.caption = \"Other\"; e:add_buttons(b);"
               "note(b.id); note(e:display(1));",
     "[note] 300\n[dialog] Other -> 300\n[note] 300\n"},
    {"AddingWhileOpenChangesNothing", {"300", "302", "301"}, false,
     kDialog + "object button e; e.art = \"button.bmp\"; b.action = { d:add_buttons(e); note(e.id); };"
               "note(d:display(1)); d:add_buttons(e); note(e.id);",
     "[say] startup\n[click] 300\n[note] 0\n[dialog] Main -> 302\n[say] shutdown\n[note] 302\n[note] 302\n"},
};
INSTANTIATE_TEST_SUITE_P(Lists, WindowScriptTest, ::testing::ValuesIn(kListCases),
                         caseName);

// Each play shows the next movie, wrapping after the last, and returns the next answer, or 0 when
// none is left. On an empty list, play and play_all return -1 without showing anything, while play
// with a name shows that movie. play_all shows every movie and takes one answer. Only 16 movies
// are kept, so the 17th is dropped. avi_player is used without an object statement.
const ScriptCase kMediaCases[] = {
    {"PlayWrapsAroundTheList", {"0", "1"}, false,
     "object movie_player m; m:add_movies(\"a.avi\", \"b.avi\", \"c.avi\");"
     "note(m:play()); note(m:play()); note(m:play()); note(m:play());",
     "[movie] a.avi\n[note] 0\n[movie] b.avi\n[note] 1\n[movie] c.avi\n[note] 0\n[movie] a.avi\n[note] 0\n"},
    {"EmptyListIsErrorWithoutWindow", {"1"}, false,
     "object movie_player m; note(m:play()); note(m:play_all()); note(m:play(\"x.avi\"));",
     "[note] -1\n[note] -1\n[movie] x.avi\n[note] 1\n"},
    {"PlayAllShowsEveryMovie", {"-1"}, false,
     "object movie_player m; m:add_movies(\"a.avi\", \"b.avi\"); note(m:play_all());",
     "[movie] a.avi\n[movie] b.avi\n[note] -1\n"},
    {"SeventeenthMovieIgnored", {}, false,
     "object movie_player m; m:add_movies(\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\","
     "\"11\",\"12\",\"13\",\"14\",\"15\"); m:add_movies(\"16\", \"17\"); avi_player:add_movies(\"g\");"
     "m:play_all(); avi_player:play();",
     "[movie] 1\n[movie] 2\n[movie] 3\n[movie] 4\n[movie] 5\n[movie] 6\n[movie] 7\n[movie] 8\n"
     "[movie] 9\n[movie] 10\n[movie] 11\n[movie] 12\n[movie] 13\n[movie] 14\n[movie] 15\n[movie] 16\n"
     "[movie] g\n"},
    {"SlideShowTakesAnswer", {"1"}, false,
     "object slideshow s; s.caption = \"Pics\"; s:add_images(\"slide.bmp\", \"slide.bmp\"); note(s:show());"
     "note(s:show());",
     "[slides] Pics\n[note] 1\n[slides] Pics\n[note] 0\n"},
    {"MissingSlideIsErrorWithoutAnswer", {"1"}, false,
     "object slideshow s; s.caption = \"Pics\"; s:add_images(\"slide.bmp\", \"gone.bmp\"); note(s:show());"
     "object movie_player m; note(m:play(\"x\"));",
     "[slides] Pics\n[note] -1\n[movie] x\n[note] 1\n"},
    {"SoundPrintsWhatPlays", {}, false,
     "sound(\"ding.wav\"); sound(\"ding.wav\", 1); sound(\"ding.wav\", 0); sound(\"gone.wav\", 1);",
     "[sound] ding.wav\n[sound] ding.wav wait\n[sound] ding.wav\n"},
};
// A slideshow takes one answer per show, or gives 0 when none is left. A missing image returns -1
// without taking the answer, so the movie gets it instead. A missing sound file prints nothing,
// and a 1 as the second argument adds wait.
INSTANTIATE_TEST_SUITE_P(Media, WindowScriptTest, ::testing::ValuesIn(kMediaCases),
                         caseName);

// select_dir prints the string's current value, stores the answer and returns 1. An empty or
// missing answer returns 0 and leaves the value unchanged. "C:\" plus 257 characters makes 260 and
// is refused, while 259 characters are taken.
const ScriptCase kSelectDirCases[] = {
    {"ChosenPathStored", {"C:\\Games\\Here"}, false,
     "object string s; s.value = \"C:\\Start\"; note(select_dir(s, \"Pick one\")); say(s.value);",
     "[select_dir] C:\\Start\n[note] 1\n[say] C:\\Games\\Here\n"},
    {"EmptyAnswerCancels", {""}, false,
     "object string s; s.value = \"C:\\Start\"; note(select_dir(s, $EMPTY)); say(s.value);",
     "[select_dir] C:\\Start\n[note] 0\n[say] C:\\Start\n"},
    {"NoAnswerCancels", {}, false, "object string s; note(select_dir(s, $EMPTY)); say(s.value);",
     "[select_dir] \n[note] 0\n[say] \n"},
    {"PathOf260CharactersRefused", {"C:\\" + std::string(257, 'a')}, false,
     "object string s; note(select_dir(s, $EMPTY)); say(s.value);", "[select_dir] \n[note] 0\n[say] \n"},
    {"PathOf259CharactersTaken", {"C:\\" + std::string(256, 'a')}, false,
     "object string s; note(select_dir(s, $EMPTY)); say(s.value);",
     "[select_dir] \n[note] 1\n[say] C:\\" + std::string(256, 'a') + "\n"},
};
INSTANTIATE_TEST_SUITE_P(SelectDir, WindowScriptTest, ::testing::ValuesIn(kSelectDirCases),
                         caseName);

// Layout runs when the window is created, so the buttons' corners are there
// to read after display: 636 x 476 art plus edges is a 640 x 480 client.
TEST(WindowLayoutScript, TopLayoutMovesVisibleButtonsOnly) {
    // Layout 0 places the buttons as the top layout does. With b, c and e visible and f hidden,
    // 641 / 4 = 160 gives x values of 110, 270 and 430 at y 50, while the hidden f keeps 7, 8. No
    // answers are queued, so display ends with 2, and the NULL handlers remove the startup and
    // shutdown lines.
    WindowFixture fx;
    fx.writeBitmap("back.bmp", 636, 476);
    fx.writeBitmap("button.bmp", 96, 40);
    EXPECT_EQ(fx.run(kDialog + "object button e, f; e.art = \"button.bmp\"; f.art = \"button.bmp\";"
                               "f.visible = 0; f.x = 7; f.y = 8; d:add_buttons(e, f); d.layout = 0;"
                               "d.startup = %NULL; d.shutdown = %NULL; d:display();"
                               "note(b.x); note(b.y); note(c.x); note(e.x); note(f.x); note(f.y);"),
              "[dialog] Main -> 2\n[note] 110\n[note] 50\n[note] 270\n[note] 430\n[note] 7\n[note] 8\n");
}

// Each script must fail to compile with its message. The wrong calls are an extra argument to
// sound or display, no argument to end, a text where add_buttons takes buttons, and a string
// literal where select_dir takes a string object. A fresh fixture per case keeps the registries
// and logs apart.
TEST(WindowCompile, SignaturesRejectWrongCalls) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"sound(\"a\", 1, 2);", "Invalid argument type"},
        {"object dialog d; d:display(1, 2);", "Invalid argument type"},
        {"object dialog d; d:end();", "Invalid number of arguments"},
        {"object dialog d; object text t; d:add_buttons(t);", "Invalid argument type"},
        {"select_dir(\"x\", \"y\");", "Invalid argument type"},
    };
    for (const Case& c : cases) {
        WindowFixture fx;
        script::CompileResult result = script::compileScript(c.script, fx.registry, fx.log);
        EXPECT_FALSE(result) << c.script;
        EXPECT_NE(std::string(fx.log.text()).find(c.message), std::string::npos) << c.script << "\n" << fx.log.text();
    }
}

}  // namespace
}  // namespace kelvra::ventrix::frontend::windows::test
