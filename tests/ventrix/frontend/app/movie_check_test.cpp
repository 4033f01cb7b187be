// Headless movies are judged as the movie window judges them: a missing file
// or one that is not an AVI gives ERROR (-1) using no answer; a real AVI
// takes the next answer. In a play list the first bad movie ends it.
#include <gtest/gtest.h>

#include "tests/ventrix/frontend/app/ventrix_sandbox.h"

namespace kelvra::ventrix::frontend::app::test {
namespace {

TEST(HeadlessMovies, UnplayableMoviesGiveErrorWithoutAnAnswer) {
    struct Case {
        const char* call;
        const char* transcript;
    };
    const Case cases[] = {
        {"m:play(\"movie.avi\")", "[movie] movie.avi\n[box] r\n1\n"},
        {"m:play(\"missing.avi\")", "[movie] missing.avi\n[box] r\n-1\n"},
        {"m:play(\"text.avi\")", "[movie] text.avi\n[box] r\n-1\n"},
        {"m:play_all()", "[movie] movie.avi\n[movie] missing.avi\n[box] r\n-1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        VentrixSandbox sandbox;
        sandbox.write("disc/movie.avi", std::string("RIFF\x10\0\0\0AVI LIST", 16));
        sandbox.write("disc/text.avi", "just some text, not a movie");
        sandbox.write("disc/ventrix.cfg",
                      std::string("object movie_player m; object number r;\n"
                                  "m:add_movies(\"movie.avi\", \"missing.avi\");\nr.value = ") +
                          c.call +
                          ";\n"
                          "if (r.value == 1) { message(\"1\", \"r\"); }\n"
                          "if (r.value == -1) { message(\"-1\", \"r\"); }\n");
        const RunResult result =
            sandbox.run({"--disc", (sandbox.work() / "disc").string(), "--headless", "--answer", "1"});
        EXPECT_EQ(result.out, c.transcript);
    }
}

}  // namespace
}  // namespace kelvra::ventrix::frontend::app::test
