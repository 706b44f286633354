#pragma once
// The checks every reader of a stored test makes before it scores: the result page, the
// report tool and the export. A row written by another program, edited by hand or damaged
// on the disk is told the same way wherever it is read.

#include "records.h"

#include <QByteArrayView>

// Whether the answers are in the stored form: kAnswerLength characters, a leading one that
// holds no answer, then the answers to items 1 to 175, each '1', '2' or '9'. An empty or
// NULL value is not.
bool isStoredAnswerForm(QByteArrayView answers);

// Whether the person's stored codes are among those the system writes: SEX 0, 1 or 2 and
// the inpatient status 0 to 3. Other values are scored as they are (a SEX other than 1 with
// the women's norms, a status other than 2 or 3 as an outpatient), but must be pointed out.
bool isSexCode(int sex);
bool isInpatientCode(int status);
