#pragma once
// The recovery file's bytes (see recovery.h): a header line "KESTRIN-RECOVERY <version>
// <body length> <SHA-256 of the body in hex>" and the body, lines of "key=value" in a fixed
// order with the values percent-encoded. A file whose header, length, checksum or any value
// is not as written is damaged and never trusted.

#include "records.h"

#include <QByteArray>
#include <QString>

constexpr int kRecoveryVersion = 1;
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
};

bool operator==(const RecoveryRecord& a, const RecoveryRecord& b);

// The file's bytes for a record.
QByteArray encodeRecovery(const RecoveryRecord& record);
// The record in a file's bytes; false when the bytes are damaged in any way.
bool decodeRecovery(const QByteArray& bytes, RecoveryRecord* record);
