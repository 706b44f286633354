#pragma once
// The recovery file's bytes (see recovery.h): a header line "KESTRIN-RECOVERY <version>
// <body length> <SHA-256 of the body in hex>" and the body, lines of "key=value" in a fixed
// order with the values percent-encoded, then the optional sections the record holds, each a
// line "name=value" (recoveryformat.cpp lists them). A file without sections is version 1,
// as files were before sections existed; one with sections is version 2. A file whose
// header, length, checksum or any value is not as written, or that holds a section this
// program does not know, is damaged and never trusted.

#include "doublekeying.h"
#include "itemtimes.h"
#include "records.h"

#include <QByteArray>
#include <QString>

// The newest version: what a file with optional sections is.
constexpr int kRecoveryVersion = 2;
// No recovery file is longer.
constexpr int kMaxRecoveryFileSize = 64 * 1024;

// What a recovery file holds: enough to open the test-run window where the run stopped.
struct RecoveryRecord {
    int runType = 1; // 1 on screen, 2 paper form
    TestPersonRecord person;
    int item = 1;        // the item the run continues at (the paper form's cursor)
    int highestItem = 0; // the highest item answered on the item pages
    QByteArray exampleAnswers = "999";
    QByteArray answers; // 176 characters, position 0..175
    // Optional sections.
    DoubleKeying keying; // a paper form keyed twice (section "keying" and what follows it)
    ResponseTimes times; // on screen: the response times of the items answered (section "times")
};

bool operator==(const RecoveryRecord& a, const RecoveryRecord& b);

// The file's bytes for a record.
QByteArray encodeRecovery(const RecoveryRecord& record);
// The record in a file's bytes; false when the bytes are damaged in any way.
bool decodeRecovery(const QByteArray& bytes, RecoveryRecord* record);
