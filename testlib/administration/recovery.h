#pragma once
// The recovery file of a run in progress: while a person answers on screen, or a test
// leader keys a paper form, the run's particulars and answers so far (on screen with their
// response times) are kept in a small file in the user's private data folder, replaced as a
// whole after every answer. A program that ends before the run does (a crash, a power cut)
// finds the file at its next start and offers to continue the run where it stopped.
//
// The file's bytes: recoveryformat.h.

#include "recoveryformat.h"

#include <QString>

struct RunModel;

// The record of a run in progress, from the run's model.
RecoveryRecord recoveryOf(const RunModel& m);
// Whether the run's model is a new run with answers not yet stored, whose progress the
// recovery file keeps.
bool runNeedsRecovery(const RunModel& m);

enum class RecoveryState { None, Found, Damaged };

// The private data folder (created owner-only) and the recovery file in it.
QString recoveryFolder();
QString recoveryFilePath();

// Replaces the file with the record's bytes: a temporary file under a random name in the
// folder, owner-only, written and flushed to the disk, then renamed over the old one; copies
// that killed writers left go. The folder must be this account's own (a link to another
// place, or another account's folder, is refused and never changed). False when that failed;
// the old file then stands unchanged.
bool writeRecoveryFile(const QByteArray& bytes);
// Reads the file. A damaged file, or anything but a regular file of this account's own at the
// file's place (a pipe is not waited on), is renamed (set aside) and its new path is put in
// *setAside; it is never read again. A folder that is not this account's own holds none.
RecoveryState readRecoveryFile(RecoveryRecord* record, QString* setAside);
// Removes the file (and the temporary copies writers left).
void removeRecoveryFile();

// Removes the file that the run wrote, if it wrote one.
void dropRunRecovery(RunModel& m);
// Keeps the run's progress in the file when it changed since it was last written; removes
// the file once the run no longer needs it. A write that fails is remembered in the model
// (recoveryFailed), so that the test leader can be told after the run.
void keepRunRecovery(RunModel& m);
