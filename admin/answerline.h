#pragma once
// The answer lines kestrin-admin score reads: ID <TAB> SEX <TAB> inpatient status <TAB>
// answers. Reading and checking a line is plain computation, apart from the scoring, so that
// it can be driven from any byte stream.
#include <array>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

// The longest line that can be valid: an ID of at most 11 characters ("-2147483648"), one
// character each for SEX and status, the 176-character stored answer string, three tabs, a
// carriage return and the byte-order mark of a first line. Anything longer is not an
// answer line.
constexpr size_t kLongestAnswerLine = 11 + 1 + 1 + 176 + 3 + 1 + 3;

// Reads one line at a time, never holding more than the longest valid line.
class AnswerLineReader {
  public:
    enum class Result {
        Line,    // line() holds the next line, without its line break
        End,     // the input ended
        TooLong, // the line numbered number() is longer than any answer line
        Failed,  // the input could not be read
    };

    explicit AnswerLineReader(std::istream& in) : in_(in) {}
    Result next();
    std::string_view line() const { return {buffer_.data(), length_}; }
    long number() const { return number_; }

  private:
    std::istream& in_;
    std::array<char, kLongestAnswerLine + 2> buffer_{};
    size_t length_ = 0;
    long number_ = 0;
};

// One checked answer line.
struct AnswerLine {
    int id = 0;
    int sex = 0;          // 1 man, 2 woman
    int status = 0;       // inpatient status 0..3
    std::string answers;  // 176 characters, position 0 holding no answer
    std::string oddItems; // items whose answer is none of '1', '2', '9', as "10, 100"
};

enum class LineCheck { Blank, Answers, Skipped };

// Why a line is skipped: the number of the reason's text in the tool's string table, and the
// count its %1 takes when it has one (the fields or the answers the line holds).
struct SkipReason {
    int text = 0;
    std::optional<size_t> count;
};

// Checks a line read by the reader (its number says whether a byte-order mark may lead).
// Answers: `out` is filled. Skipped: `reason` says why, for the line's message. Blank: the
// line carries no test.
LineCheck checkAnswerLine(std::string_view line, long number, AnswerLine& out, SkipReason& reason);
