#pragma once
// The records that the program and the test library share.

#include <QString>
#include <cstdint>

// The particulars of one test person. Texts hold at most 49 characters.
struct TestPersonRecord {
    int32_t ID = 0;              // key in PERSONALDATA; 0 while the person is not stored
    QString NAME;                // "Navn/ID"
    QString SZID;                // "Teststed"
    int32_t SEX = 0;             // 1 man, 2 woman, 0 not given
    int32_t AGE = 0;             // years
    QString TESTLEADER;          // "Testleder"
    int32_t EXTRA2 = 0;          // 1 once the person row exists
    QString OTHER;               // "I øvrigt"
    int32_t inpatientStatus = 1; // PASECDATA_COUNT: 1..3, 0 only in older rows
    int32_t testDay = 0;         // "Testdato"
    int32_t testMonth = 0;
    int32_t testYear = 0;
};

// Items of the inventory and the answer string: position i (1..175) holds the answer to
// item i: '1' true, '2' false, '9' unanswered. Position 0 holds no answer.
constexpr int kItemCount = 175;
constexpr int kAnswerLength = kItemCount + 1;
constexpr char kAnswerTrue = '1';
constexpr char kAnswerFalse = '2';
constexpr char kAnswerNone = '9';
