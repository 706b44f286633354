#pragma once
// The columns of kestrin-admin score: every field of the score record and the validity
// verdict with its reasons, tab-separated, built without a string object per number.

#include "scorerecord.h"

#include <string>

// The header line, without a line end.
std::string scoreHeaderLine();
// Appends the test's line, without a line end.
void appendScoreLine(std::string& out, int id, const ScoreRecord& record);
