/*
 * Maps a section number to its drawing routine, title and viewer offset through one constant
 * table, and picks the face for the report's fonts. Callers get an entry from reportSection and
 * call its draw with their ReportContext; reportFont takes its face from reportFace, so the choice
 * between paper and screen is made in one place.
 */
#include "sections.h"

#include "adjustmentsection.h"
#include "allanswerssection.h"
#include "fonts.h"
#include "noteworthysection.h"
#include "qstrings.h"
#include "responsetimesection.h"
#include "scaledetailsection.h"
#include "validitysection.h"

#include <QPainter>

namespace {

// One line per section; a section's routine goes in its line when it is written.
constexpr ReportSection kSections[kSectionCount] = {
    // clang-format off
    {1, 731, DoProfileSection, 0},
    {2, 732, DoValiditySection, 10},
    {3, 733, DoAdjustmentSection, 10},
    {4, 734, personalityPatternSection, 10},
    {5, 735, severePersonalitySection, 10},
    {6, 736, moderateSyndromeSection, 10},
    {7, 737, severeSyndromeSection, 10},
    {8, 738, DoNoteworthySection, 10},
    {9, 910, DoAllAnswersSection, 10},
    {10, 5700, responseTimeSection, 10},
    // clang-format on
};

} // namespace

const ReportSection* reportSection(int number)
{
    if (number < 1 || number > kSectionCount)
        return nullptr;
    // Rows are found by position, so they must stay in number order without gaps: section 4 reads
    // kSections[3].
    return &kSections[number - 1];
}

bool sectionAvailable(int number)
{
    const ReportSection* section = reportSection(number);
    return section && section->draw;
}

QString reportFace(const ReportContext& ctx)
{
    return ctx.printer() ? QStringLiteral("Times New Roman") : QStringLiteral("Arial");
}

QFont reportFont(const ReportContext& ctx, int height, int weight, bool italic, bool underline)
{
    return tessutil::createFont(reportFace(ctx), height, weight, italic, underline);
}
