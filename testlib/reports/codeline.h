#pragma once
// The personality and syndrome code line of the score overview: per group of scales the
// codes from the highest final base rate down, split into levels by markers, near-equal
// neighbours underlined. Computed from the scores each time it is drawn; nothing is stored.

#include "devicecontext.h"
#include "scorerecord.h"

#include <QList>
#include <QString>

struct CodePiece {
    QString text;
    bool underline = false;
    bool operator==(const CodePiece&) const = default;
};

// The level of a final base rate: 1 (85 and up), 2 (75..84), 3 (60..74), 4 (35..59), 5.
int codeLevel(int br);

// The pieces of line 1 ("Personlighedskode: ", groups 1..8B and S, C, P) and line 2
// ("Syndromkode: ", groups A..R and SS, CC, PP), in writing order.
QList<CodePiece> personalityCodeLine(const ScoreRecord& scores);
QList<CodePiece> syndromeCodeLine(const ScoreRecord& scores);

// Writes the two lines from (x, y) in font height 14 of `face`; line 2 lies 1.2 text heights
// of the painter's current font below line 1.
void DoCodeLine(tessutil::DeviceContext& dc, const ScoreRecord& scores, int x, int y,
                const QString& face);
