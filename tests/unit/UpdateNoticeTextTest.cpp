// The update notice's release notes are bounded before anything draws them: a few lines and a few
// hundred bytes at most, cut at a character, marked when cut.
#include <gtest/gtest.h>

#include <string>

#include "services/UpdateChecker.h"

namespace {

// Builds release notes with known line and byte counts and checks what UpdateChecker makes of
// them, first through boundMessage directly, then through parseResponse and getMessage. The
// expected texts are assembled from the checker's own limits and cut mark, so most rows follow a
// change of those constants.
std::string lines(int count, const std::string& each = "note") {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? "\n" : "") + each + std::to_string(i);
    return text;
}

int countLines(const std::string& text) {
    int n = 1;
    for (char c : text) n += c == '\n';
    return n;
}

TEST(UpdateNoticeTextTest, NotesAreBoundedInLinesAndBytesAndMarkedWhenCut) {
    const std::string cut = UpdateChecker::kCutMark;
    const std::string wide(400, 'x');
    std::string accents;
    for (int i = 0; i < 400; ++i) accents += "\xC3\xA9";  // é, two bytes each
    const struct {
        const char* name;
        std::string notes;
        std::string shown;
    } cases[] = {
        {"short", "Faster\nNew dogs", "Faster\nNew dogs"},
        {"empty", "", ""},
        {"as many lines as allowed", lines(UpdateChecker::kMaxMessageLines),
         lines(UpdateChecker::kMaxMessageLines)},
        {"one line too many", lines(UpdateChecker::kMaxMessageLines + 1),
         lines(UpdateChecker::kMaxMessageLines) + cut},
        {"fifteen hundred lines", lines(1500), lines(UpdateChecker::kMaxMessageLines) + cut},
        {"a long line", wide + wide, wide + wide.substr(0, UpdateChecker::kMaxMessageBytes - 400) + cut},
        {"cut inside a character", "x" + accents,
         "x" + accents.substr(0, UpdateChecker::kMaxMessageBytes - 2) + cut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shown = UpdateChecker::boundMessage(c.notes);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(countLines(shown), UpdateChecker::kMaxMessageLines);
        // The mark is added on top of the byte limit, not counted inside it.
        EXPECT_LE(shown.size(), UpdateChecker::kMaxMessageBytes + cut.size());
    }
}

// What the answer's parser keeps: the bounded text of its notes.
TEST(UpdateNoticeTextTest, TheParsedAnswerKeepsTheBoundedNotes) {
    std::string answer = R"({"latest": 50, "required": 40, "link": "https://example.org/z", "note": [)";
    for (int i = 0; i < 1500; ++i)
        answer += (i ? ",\"" : "\"") + std::string("Line ") + std::to_string(i) + "\"";
    answer += "]}";
    UpdateChecker* checker = UpdateChecker::instance();
    ASSERT_TRUE(checker->parseResponse(answer));
    EXPECT_EQ(countLines(checker->getMessage()), UpdateChecker::kMaxMessageLines);
    const std::string end = "\nLine 7" + std::string(UpdateChecker::kCutMark);
    const std::string& message = checker->getMessage();
    // The sizes are unsigned, so a shorter message would wrap the subtraction below.
    ASSERT_GE(message.size(), end.size());
    EXPECT_EQ(message.substr(message.size() - end.size()), end);
    UpdateChecker::destroyInstance();
}

}  // namespace
