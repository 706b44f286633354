// Fuzz target: the answer-line reader and checker of kestrin-admin score, fed arbitrary
// bytes as one input file. Every line is either scored, skipped or ends the run; none may
// be longer than an answer line, and a scored line carries the stored codes only.
#include "answerline.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    AnswerLineReader reader(in);
    AnswerLine line;
    SkipReason reason;
    long lines = 0;
    for (AnswerLineReader::Result r; (r = reader.next()) != AnswerLineReader::Result::End;) {
        if (r != AnswerLineReader::Result::Line)
            break;
        if (reader.line().size() > kLongestAnswerLine || reader.number() != ++lines)
            std::abort();
        switch (checkAnswerLine(reader.line(), reader.number(), line, reason)) {
        case LineCheck::Answers:
            if (line.sex < 1 || line.sex > 2 || line.status < 0 || line.status > 3 ||
                line.answers.size() != 176)
                std::abort();
            break;
        case LineCheck::Skipped:
            // A reason the tool's string table holds (the checker's texts are 7491 to 7495).
            if (reason.text < 7491 || reason.text > 7495)
                std::abort();
            break;
        case LineCheck::Blank:
            break;
        }
    }
    return 0;
}
