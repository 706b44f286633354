#include "answerline.h"

#include <charconv>
#include <vector>

namespace {

constexpr size_t kItems = 175;

// A whole number as the program stores it: an optional minus and decimal digits, within
// 32 bits. A plus sign, blanks or anything after the digits make it no number.
bool parseId(std::string_view text, int* value)
{
    if (text.empty() || text.size() > 11)
        return false;
    const std::string_view digits = text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && end == text.data() + text.size();
}

// A one-digit code between `low` and `high`.
bool parseCode(std::string_view text, int low, int high, int* value)
{
    if (text.size() != 1 || text[0] < '0' + low || text[0] > '0' + high)
        return false;
    *value = text[0] - '0';
    return true;
}

std::vector<std::string_view> splitTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

} // namespace

AnswerLineReader::Result AnswerLineReader::next()
{
    if (!in_.good())
        return in_.bad() ? Result::Failed : Result::End;
    // getline stores at most size - 1 characters; one more than the longest valid line is
    // enough to know a line is too long, and the rest of it is never read.
    in_.getline(buffer_.data(), std::streamsize(buffer_.size()));
    const auto got = size_t(in_.gcount());
    if (in_.bad())
        return Result::Failed;
    if (got == 0 && in_.eof())
        return Result::End;
    ++number_;
    if (in_.fail() && !in_.eof()) // the buffer filled before a line break came
        return Result::TooLong;
    length_ = in_.eof() ? got : got - 1; // a line break is counted but not stored
    if (length_ > kLongestAnswerLine)
        return Result::TooLong;
    return Result::Line;
}

LineCheck checkAnswerLine(std::string_view line, long number, AnswerLine& out, SkipReason& reason)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (number == 1 && line.starts_with("\xEF\xBB\xBF"))
        line.remove_prefix(3); // the byte-order mark some editors write first
    if (line.empty())
        return LineCheck::Blank;
    const std::vector<std::string_view> f = splitTabs(line);
    if (f.size() != 4) {
        reason = {7491, f.size()};
        return LineCheck::Skipped;
    }
    if (!parseId(f[0], &out.id)) {
        reason = {7492, std::nullopt};
        return LineCheck::Skipped;
    }
    if (!parseCode(f[1], 1, 2, &out.sex)) {
        reason = {7493, std::nullopt};
        return LineCheck::Skipped;
    }
    if (!parseCode(f[2], 0, 3, &out.status)) {
        reason = {7494, std::nullopt};
        return LineCheck::Skipped;
    }
    const std::string_view answers = f[3];
    if (answers.size() != kItems && answers.size() != kItems + 1) {
        reason = {7495, answers.size()};
        return LineCheck::Skipped;
    }
    out.answers.assign(answers.size() == kItems ? " " : "");
    out.answers.append(answers); // position 0 holds no answer
    out.oddItems.clear();
    for (size_t item = 1; item <= kItems; ++item) {
        const char a = out.answers[item];
        if (a != '1' && a != '2' && a != '9')
            out.oddItems += (out.oddItems.empty() ? "" : ", ") + std::to_string(item);
    }
    return LineCheck::Answers;
}
