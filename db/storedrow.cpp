/*
 * Checks stored answers and codes against the values the system writes, without changing them.
 */
#include "storedrow.h"

bool isStoredAnswerForm(QByteArrayView answers)
{
    // The size test comes first, so an empty value is never indexed.
    if (answers.size() != kAnswerLength || answers[0] == '\0')
        return false;
    for (qsizetype item = 1; item <= kItemCount; ++item) {
        const char a = answers[item];
        if (a != kAnswerTrue && a != kAnswerFalse && a != kAnswerNone)
            return false;
    }
    return true;
}

bool isSexCode(int sex)
{
    return sex >= 0 && sex <= 2;
}

bool isInpatientCode(int status)
{
    return status >= 0 && status <= 3;
}
