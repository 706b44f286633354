// The respondent's pages and the paper form as values: transitions without a window.
#include "messagebox.h"
#include "paperform.h"
#include "qstrings.h"
#include "questionnaire.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Scripted answers for the login and the message boxes; what was asked is recorded.
struct ScriptedServices : RunServices {
    // The defaults let everything succeed: the login, the OK on each message, the store and the
    // opening of the result page. A test therefore sets only the outcome it wants refused or
    // changed.
    bool loginSucceeds = true;
    int messageAnswer = tessutil::IdOk;
    int logins = 0;
    // Ids from message() and messageWith() go into this one list in the order asked, so a test can
    // compare a whole dialogue, such as 877 followed by StrKeyingsDiffer.
    std::vector<int> messages;
    int stores = 0;
    bool login() override
    {
        ++logins;
        return loginSucceeds;
    }
    int message(int id, int) override
    {
        messages.push_back(id);
        return messageAnswer;
    }
    // Only messageWith() adds here, so an index in this list is not an index in messages: after
    // 877 and StrKeyingsDiffer, messages has two entries and messageArgs one.
    std::vector<QStringList> messageArgs; // of each message with arguments
    int messageWith(int id, const QStringList& args, int) override
    {
        messages.push_back(id);
        messageArgs.push_back(args);
        return messageAnswer;
    }
    bool storeRun() override
    {
        ++stores;
        return true;
    }
    // The request is counted before the answer is given, so a refused opening also counts as one.
    // A count of 0 therefore means that the page logic never asked.
    bool recordResultOpened() override
    {
        ++resultsOpened;
        return resultMayOpen;
    }
    bool resultMayOpen = true;
    int resultsOpened = 0;
};

// Builds a run with no item answered. Answers are indexed by item number, so index 0 belongs to no
// item. The example's answer is the middle character of three, at index 1, and '9' there means
// unanswered. currentItem and targetItem start equal, so no move is pending until a command or
// click makes one.
RunModel model(int mode, int page, int item, char example = '9')
{
    RunModel m;
    m.windowMode = mode;
    m.page = page;
    m.currentItem = m.targetItem = item;
    m.answers = QByteArray(kAnswerLength, kAnswerNone);
    m.exampleAnswers = QByteArray("9") + example + "9";
    return m;
}

// Boxes as the item page records them: 23 x 23 at x = 110 and 200.
const AnswerBoxes kItemBoxes{QRect(110, 300, 23, 23), QRect(200, 300, 23, 23)};
// The example boxes are one pixel larger than the item boxes and follow another hit rule, so the
// two sets cannot stand in for each other in the click tests.
const AnswerBoxes kExampleBoxes{QRect(110, 170, 24, 24), QRect(200, 170, 24, 24)};

// The paper form's layout with the number font's line height of the tests.
struct PaperLayoutForTests {
    PaperFormLayout layout = paperFormLayout(18);
};

} // namespace

// The pages' state table: from a page, an event (with the login's and the message's
// outcome), to the page after the window's next drawing.
TEST(Questionnaire, StateTable)
{
    // An endRun of -1 means the run goes on. The rows here give 0 when the run is left from the
    // instructions and 1 when it is left from the finish page, after the answers were confirmed at
    // item 175.
    struct Case {
        const char* name;
        RunModel from;
        int command;
        bool loginSucceeds;
        int messageAnswer;
        int mode, page, item; // after the next drawing
        int endRun;
        std::vector<int> messages;
        int logins, stores;
        bool lock;
    };
    using tessutil::IdCancel;
    using tessutil::IdOk;
    // Leaving the instructions or the finish page asks for the login, and a failed login keeps the
    // page as it was. Item 175 has no next item, so there Enter and 1068 both ask message 699, and
    // only OK stores the run and moves to mode 4.
    const Case cases[] = {
        {"instructions continue", model(1, 1, 1), 1022, true, IdOk, 1, 2, 1, -1, {}, 0, 0, false},
        {"instructions Esc, login", model(1, 1, 1), 2, true, IdOk, 1, 1, 1, 0, {}, 1, 0, false},
        {"instructions back, login fails",
         model(1, 1, 1),
         1021,
         false,
         IdOk,
         1,
         1,
         1,
         -1,
         {},
         1,
         0,
         false},
        {"example back", model(1, 2, 1), 1021, true, IdOk, 1, 1, 1, -1, {}, 0, 0, false},
        {"example Esc", model(1, 2, 1), 2, true, IdOk, 1, 1, 1, -1, {}, 0, 0, false},
        {"example unanswered", model(1, 2, 1), 1022, true, IdOk, 1, 2, 1, -1, {894}, 0, 0, false},
        {"example answered", model(1, 2, 1, '2'), 1022, true, IdOk, 2, 2, 1, -1, {}, 0, 0, true},
        {"example answered, back to item 40",
         model(1, 2, 40, '1'),
         1022,
         true,
         IdOk,
         2,
         2,
         40,
         -1,
         {},
         0,
         0,
         true},
        {"instructions ignore keys", model(1, 1, 1), 217, true, IdOk, 1, 1, 1, -1, {}, 0, 0, false},
        {"next", model(2, 2, 7), 1068, true, IdOk, 2, 2, 8, -1, {}, 0, 0, false},
        {"Enter is next", model(2, 2, 7), 1, true, IdOk, 2, 2, 8, -1, {}, 0, 0, false},
        {"back", model(2, 2, 7), 1021, true, IdOk, 2, 2, 6, -1, {}, 0, 0, false},
        {"back at item 1", model(2, 2, 1), 2, true, IdOk, 1, 2, 1, -1, {}, 0, 0, true},
        {"help", model(2, 2, 40), 1031, true, IdOk, 1, 1, 40, -1, {}, 0, 0, true},
        {"arrows ignored on items",
         model(2, 2, 40),
         1071,
         true,
         IdOk,
         2,
         2,
         40,
         -1,
         {},
         0,
         0,
         false},
        {"next at 175, confirmed",
         model(2, 2, 175),
         1068,
         true,
         IdOk,
         4,
         2,
         175,
         -1,
         {699},
         0,
         1,
         false},
        {"next at 175, cancelled",
         model(2, 2, 175),
         1,
         true,
         IdCancel,
         2,
         2,
         175,
         -1,
         {699},
         0,
         0,
         false},
        {"finish continue, login",
         model(4, 2, 175),
         1022,
         true,
         IdOk,
         3,
         2,
         175,
         -1,
         {},
         1,
         0,
         false},
        {"finish continue, login fails",
         model(4, 2, 175),
         1022,
         false,
         IdOk,
         4,
         2,
         175,
         -1,
         {},
         1,
         0,
         false},
        {"finish Esc, login", model(4, 2, 175), 2, true, IdOk, 4, 2, 175, 1, {}, 1, 0, false},
        {"finish back, login fails",
         model(4, 2, 175),
         1021,
         false,
         IdOk,
         4,
         2,
         175,
         -1,
         {},
         1,
         0,
         false},
        {"finish ignores answers",
         model(4, 2, 175),
         217,
         true,
         IdOk,
         4,
         2,
         175,
         -1,
         {},
         0,
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunModel m = c.from;
        ScriptedServices s;
        s.loginSucceeds = c.loginSucceeds;
        s.messageAnswer = c.messageAnswer;
        // The boxes are chosen from the mode before the command, since that is the page the
        // respondent is looking at when the event comes.
        const AnswerBoxes boxes = m.windowMode == ModeItems ? kItemBoxes : kExampleBoxes;
        const PageEffects e = questionnaireCommand(m, c.command, boxes, s);
        // A command in the item mode only sets the target item, and settling stands in for the
        // next drawing. The mode is read again after the command: Help at item 40 has by then
        // switched to the instructions, so nothing is settled and item 40 is kept for the return.
        if (m.windowMode == ModeItems)
            settleTargetItem(m);
        EXPECT_EQ(m.windowMode, c.mode);
        EXPECT_EQ(m.page, c.page);
        EXPECT_EQ(m.currentItem, c.item);
        EXPECT_EQ(e.endRun, c.endRun);
        EXPECT_EQ(s.messages, c.messages);
        EXPECT_EQ(s.logins, c.logins);
        EXPECT_EQ(s.stores, c.stores);
        EXPECT_EQ(m.taskSwitchLock, c.lock);
        // storedMode changes to 9 only together with a store, so a cancelled message 699 must
        // leave it at 0.
        EXPECT_EQ(m.storedMode, c.stores ? 9 : 0);
        // The rows with 217 matter here: on an item that command enters '1', but the instructions
        // and the finish page must let it pass without touching the answers.
        EXPECT_EQ(m.answers, QByteArray(kAnswerLength, kAnswerNone)) << "no command answers";
    }
}

// enterInstructions() reads the page number it finds to choose the page to show: page 2 leads to
// page 1, as for Help, and page 4 leads to page 2, the example. The back button depends on the
// item instead, shown at item 1 and not at item 40.
TEST(Questionnaire, EnteringPagesSetsTheLockAndTheBackButton)
{
    RunModel m = model(2, 2, 1);
    enterInstructions(m);
    EXPECT_TRUE(m.taskSwitchLock);
    EXPECT_TRUE(m.backShown) << "entered at item 1";
    EXPECT_EQ(m.page, 1);
    m = model(2, 4, 40);
    enterInstructions(m);
    EXPECT_FALSE(m.backShown);
    EXPECT_EQ(m.page, 2) << "page 4 marks the return from the first item";

    // Leaving the finish page for the result page puts the main window back.
    m = model(4, 2, 175);
    // The scripted defaults matter here: both the login and the recording of the opened result
    // must succeed before the finish page gives way to the result page.
    ScriptedServices s;
    const PageEffects e = questionnaireCommand(m, 1022, {}, s);
    EXPECT_TRUE(e.placeParent);
    EXPECT_TRUE(e.enteredMode);
}

TEST(Questionnaire, AnswersAdvanceAfterThePauseAndRecordTheHighestItem)
{
    RunModel m = model(2, 2, 10);
    ScriptedServices s;
    // 221 enters '2' for item 10 and makes 11 the target, but currentItem stays 10 so that the new
    // answer can be drawn and seen for the 300 ms before the item changes.
    PageEffects e = questionnaireCommand(m, 221, kItemBoxes, s);
    EXPECT_EQ(m.answers.at(10), '2');
    EXPECT_TRUE(e.answerRow);
    EXPECT_EQ(e.pauseMs, 300);
    EXPECT_TRUE(e.redraw);
    EXPECT_EQ(m.currentItem, 10) << "the item changes only at the next drawing";
    EXPECT_EQ(m.highestItem, 10);
    settleTargetItem(m);
    EXPECT_EQ(m.currentItem, 11);

    // Going back and answering again keeps the highest item answered, not the last shown.
    questionnaireCommand(m, 1021, kItemBoxes, s);
    settleTargetItem(m);
    questionnaireCommand(m, 1021, kItemBoxes, s);
    settleTargetItem(m);
    EXPECT_EQ(m.currentItem, 9);
    questionnaireCommand(m, 217, kItemBoxes, s);
    EXPECT_EQ(m.highestItem, 10);
    EXPECT_EQ(m.answers.at(9), '1');

    // "Næste" on an unanswered item leaves '9'.
    m = model(2, 2, 20);
    // Moving on without an answer does not count towards highestItem, which stays 0 although item
    // 21 is now shown. It follows answers given, not items visited.
    questionnaireCommand(m, 1068, kItemBoxes, s);
    settleTargetItem(m);
    EXPECT_EQ(m.currentItem, 21);
    EXPECT_EQ(m.answers.at(20), '9');
    EXPECT_EQ(m.highestItem, 0);
}

TEST(Questionnaire, ADoubleClickAnswersOneItemAndAdvancesOnce)
{
    RunModel m = model(2, 2, 30);
    const QPoint onTrue(115, 305);
    const QPoint onFalse(205, 305);
    // This click enters '1' at item 30 and sets the target to 31. As currentItem is still 30, the
    // second click replaces that '1' with '2' and sets the target to 31 again, so item 31 is
    // neither answered nor skipped.
    questionnaireClick(m, onTrue, kItemBoxes);
    // The second click is handled before the next drawing: the same item again.
    questionnaireClick(m, onFalse, kItemBoxes);
    settleTargetItem(m);
    EXPECT_EQ(m.currentItem, 31);
    EXPECT_EQ(m.answers.at(30), '2');
    EXPECT_EQ(m.answers.at(31), '9');
}

// The last item has nowhere to advance to, so the answer hands back command 1068 for the caller to
// run. That is the same command as Next at 175, which asks for the confirmation before anything is
// stored.
TEST(Questionnaire, AnsweringItem175AsksAtOnce)
{
    RunModel m = model(2, 2, 175);
    ScriptedServices s;
    const PageEffects e = questionnaireCommand(m, 217, kItemBoxes, s);
    EXPECT_EQ(m.answers.at(175), '1');
    EXPECT_EQ(m.highestItem, 175);
    EXPECT_EQ(e.pauseMs, 0);
    EXPECT_EQ(e.command, 1068) << "completion is asked without a pause";
    EXPECT_TRUE(e.answerRow);
}

TEST(Questionnaire, ItemBoxHitsAreWidenedRightAndMovedUp)
{
    // True box 110..133 x 300..323 as edges; the hit area is 110..148 x 298..321.
    struct Hit {
        QPoint p;
        char answer;
    };
    // Each point lies on a limit of the hit area or one pixel outside it. For the false box the
    // left limit stays 200 and the right one is 200 + 23 + 15 = 238, so 239 misses, and 170 falls
    // in the gap between 148 and 200.
    const Hit hits[] = {
        {{110, 298}, '1'}, {{148, 321}, '1'}, {{109, 310}, '9'}, {{149, 310}, '9'},
        {{120, 297}, '9'}, {{120, 322}, '9'}, {{200, 298}, '2'}, {{238, 321}, '2'},
        {{239, 310}, '9'}, {{170, 310}, '9'}, {{400, 310}, '9'},
    };
    for (const Hit& h : hits) {
        SCOPED_TRACE(testing::Message() << h.p.x() << "," << h.p.y());
        // Each point gets a fresh run, so a '9' afterwards proves a miss and cannot be left over
        // from an earlier hit.
        RunModel m = model(2, 2, 50);
        const PageEffects e = questionnaireClick(m, h.p, kItemBoxes);
        EXPECT_EQ(m.answers.at(50), h.answer);
        // The answer row is to be drawn again only when an answer was entered; a miss must not ask
        // for it.
        EXPECT_EQ(e.answerRow, h.answer != '9');
    }
}

TEST(Questionnaire, ExampleBoxHitsIncludeTheEdges)
{
    struct Hit {
        QPoint p;
        char answer;
    };
    // Here the area is neither widened nor moved, but the far edge counts: 110 + 24 = 134 and 170
    // + 24 = 194 still hit, while 135 misses. QRect::contains() would stop one pixel earlier, at
    // 133 and 193.
    const Hit hits[] = {
        {{110, 170}, '1'}, {{134, 194}, '1'}, {{135, 180}, '9'}, {{120, 169}, '9'},
        {{200, 194}, '2'}, {{224, 170}, '2'}, {{225, 180}, '9'},
    };
    for (const Hit& h : hits) {
        SCOPED_TRACE(testing::Message() << h.p.x() << "," << h.p.y());
        RunModel m = model(1, 2, 1);
        const PageEffects e = questionnaireClick(m, h.p, kExampleBoxes);
        EXPECT_EQ(m.exampleAnswers.at(1), h.answer);
        // A hit pauses for 300 ms as on the items, so that the mark can be seen, and a miss causes
        // no pause.
        EXPECT_EQ(e.pauseMs, h.answer == '9' ? 0 : 300);
    }
    // The instructions page takes no clicks.
    RunModel m = model(1, 1, 1);
    // This point lies inside the true box of the example page, so only the page number can be the
    // reason why it is ignored.
    questionnaireClick(m, {115, 175}, kExampleBoxes);
    EXPECT_EQ(m.exampleAnswers, QByteArray("999"));
}

TEST(Questionnaire, SideButtons)
{
    struct Press {
        const char* name;
        int item;
        QPoint p;
        int bitmap, pause, command, itemAfter;
    };
    // The buttons share their x range and are told apart by y: 225 to 268, then Hjælp down to 321,
    // then Næste down to 373, with the bottom edges included. Back and Next move the item
    // themselves and return command 0. At the ends of the list they return a command instead: 2 at
    // item 1 and 1068 at item 175, the latter without a pause.
    const Press presses[] = {
        {"Tilbage", 40, {610, 225}, 219, 100, 0, 39},
        {"Tilbage bottom edge", 40, {693, 268}, 219, 100, 0, 39},
        {"Tilbage at item 1", 1, {650, 250}, 219, 100, 2, 1},
        {"Hjælp", 40, {650, 278}, 218, 100, 1031, 40},
        {"Hjælp bottom edge", 40, {650, 321}, 218, 100, 1031, 40},
        {"Næste", 40, {650, 330}, 220, 100, 0, 41},
        {"Næste at 175", 175, {650, 373}, 220, 0, 1068, 175},
        {"between Tilbage and Hjælp", 40, {650, 270}, 0, 0, 0, 40},
        {"below Næste", 40, {650, 374}, 0, 0, 0, 40},
        {"above Tilbage", 40, {650, 224}, 0, 0, 0, 40},
    };
    for (const Press& c : presses) {
        SCOPED_TRACE(c.name);
        RunModel m = model(2, 2, c.item);
        const PageEffects e = questionnaireClick(m, c.p, kItemBoxes);
        // Only moves made by the click itself take effect here. A returned command is not run by
        // this test, which is why items 1 and 175 stay where they are in their rows.
        settleTargetItem(m);
        EXPECT_EQ(e.pressedButton, c.bitmap);
        EXPECT_EQ(e.pauseMs, c.pause);
        EXPECT_EQ(e.command, c.command);
        EXPECT_EQ(m.currentItem, c.itemAfter);
        EXPECT_EQ(m.answers, QByteArray(kAnswerLength, kAnswerNone));
    }
}

// The paper form's grid: places as literal values of the layout rules.
TEST(PaperForm, LayoutPlacesTheSixColumns)
{
    // A column holds 30 items and the next one starts 101 pixels to the right. Rows are 21 pixels
    // apart, with 7 more after every fifth row, so the top of a circle is 98 + 21 * row + 7 * (row
    // / 5), with the row counted from 0 within the column.
    const PaperFormLayout l = paperFormLayout(18);
    EXPECT_EQ(l.trueCircle[1], QRect(162, 98, 20, 20)); // (150 + 2, 67 + 1) + (10, 30)
    // The false circle starts 19 pixels after the true one although both are 20 wide, so the two
    // share one column of pixels. A click there has to be given to one of them.
    EXPECT_EQ(l.falseCircle(1), QRect(181, 98, 20, 20));
    // Item 5 is row 4 and still in the first group of five, so it has no extra gap; item 6 is row
    // 5 and has the first one.
    EXPECT_EQ(l.trueCircle[5].top(), 98 + 4 * 21);
    EXPECT_EQ(l.trueCircle[6].top(), 98 + 5 * 21 + 7);
    EXPECT_EQ(l.trueCircle[30].top(), 98 + 29 * 21 + 5 * 7);
    EXPECT_EQ(l.trueCircle[31], QRect(263, 98, 20, 20));
    // Item 151 is the first of the sixth column, 5 * 30 + 1, which is only partly filled: item 175
    // is its row 24, with four gaps above it.
    EXPECT_EQ(l.trueCircle[151].left(), 150 + 5 * 101 + 2 + 10);
    EXPECT_EQ(l.trueCircle[175].top(), 98 + 24 * 21 + 4 * 7);
    EXPECT_EQ(l.numberEnd[1], QPoint(160, 67 - 9 + 12 + 30));
    EXPECT_EQ(l.cursorArea(1), QRect(162, 98, 38, 20));
}

TEST(PaperForm, KeysFillTheGridInOrderAndWrap)
{
    const PaperFormLayout l = paperFormLayout(18);
    RunModel m = model(5, 1, 1);
    enterPaperForm(m);
    ScriptedServices s;
    QByteArray typed(kAnswerLength, '9');
    // The cursor is never set in this loop: each key must answer the item under it and move on by
    // one, and after item 175 it must be back at 1. The ASSERTs stop at the first wrong item,
    // since all later ones would be off as well.
    for (int item = 1; item <= kItemCount; ++item) {
        const bool yes = item % 3 == 0;
        const PaperEffects e = paperFormCommand(m, yes ? 217 : 221, l, s);
        typed[item] = yes ? '1' : '2';
        ASSERT_EQ(e.circlesOf, item);
        ASSERT_EQ(e.cursorFrom, item);
    }
    EXPECT_EQ(m.answers, typed);
    EXPECT_EQ(m.paperCursor, 1);

    // Space on 175 clears it and goes to 1; Up on 1 goes to 175; Down on 175 to 1.
    m.paperCursor = 175;
    // 1084 takes the answer back and still advances like an answer, here from 175 round to 1.
    PaperEffects e = paperFormCommand(m, 1084, l, s);
    EXPECT_EQ(m.answers.at(175), '9');
    EXPECT_EQ(e.cursorTo, 1);
    e = paperFormCommand(m, 1072, l, s);
    EXPECT_EQ(m.paperCursor, 175);
    EXPECT_EQ(e.cursorFrom, 1);
    // A cursor key changes no answer, so no item's circles have to be drawn again and circlesOf is
    // 0.
    EXPECT_EQ(e.circlesOf, 0);
    paperFormCommand(m, 1071, l, s);
    EXPECT_EQ(m.paperCursor, 1);
    EXPECT_EQ(m.answers.at(175), '9');
    EXPECT_TRUE(s.messages.empty());
}

TEST(PaperForm, ClicksOnNumbersCirclesAndBetween)
{
    const PaperFormLayout l = paperFormLayout(18);
    // Item 31: true circle 263..283 as edges, false 282..302, y 98..118; number zone
    // 234..262.
    struct Click {
        QPoint p;
        int item;
        char answer;
    };
    // At x = 282 the edges of both circles meet and the true one wins; 284 is the first of these
    // points that is past it. A click in the number zone clears the item to '9'. Rows follow each
    // other without a gap: y = 118 is the last of item 31 and 119 the first of item 32. An item of
    // 0 means a miss.
    const Click clicks[] = {
        {{263, 98}, 31, '1'},  {{283, 118}, 31, '1'}, {{282, 100}, 31, '1'}, {{284, 100}, 31, '2'},
        {{302, 118}, 31, '2'}, {{303, 100}, 0, 0},    {{262, 100}, 31, '9'}, {{234, 100}, 31, '9'},
        {{233, 100}, 0, 0},    {{270, 97}, 0, 0},     {{270, 119}, 32, '1'}, {{700, 40}, 0, 0},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        RunModel m = model(5, 1, 1);
        // Items 31 and 32 start with answers, so that clearing 31 by its number and changing 32
        // from '2' to '1' both show. The cursor starts far away at 100, so a move that counted
        // from the old cursor would give 101 and not 32.
        m.answers[31] = '1';
        m.answers[32] = '2';
        m.paperCursor = 100;
        const QByteArray before = m.answers;
        const PaperEffects e = paperFormClick(m, c.p, l);
        EXPECT_EQ(e.circlesOf, c.item);
        if (c.item) {
            EXPECT_EQ(m.answers.at(c.item), c.answer);
            EXPECT_EQ(m.paperCursor, c.item + 1) << "the cursor goes after the hit item";
            EXPECT_EQ(e.cursorFrom, 100);
        } else {
            EXPECT_EQ(m.answers, before);
            EXPECT_EQ(m.paperCursor, 100);
        }
    }
}

TEST(PaperForm, ConfirmingStoresOrKeepsEverything)
{
    const PaperFormLayout l = paperFormLayout(18);
    // Enter and the continue button must do the same. Both rounds for a command use one services
    // object, so the message list ends up with 877 twice, once cancelled and once confirmed.
    for (int command : {1, 1022}) {
        RunModel m = model(5, 1, 1);
        m.answers[3] = '1';
        m.paperCursor = 4;
        ScriptedServices s;
        s.messageAnswer = tessutil::IdCancel;
        PaperEffects e = paperFormCommand(m, command, l, s);
        EXPECT_FALSE(e.toResult);
        EXPECT_EQ(m.paperCursor, 4);
        EXPECT_EQ(m.storedMode, 0);
        EXPECT_EQ(s.stores, 0);
        s.messageAnswer = tessutil::IdOk;
        // Set to a value other than 0, so that the check below shows the store resetting it; the
        // paper form has no highest item.
        m.highestItem = 12;
        e = paperFormCommand(m, command, l, s);
        EXPECT_TRUE(e.toResult);
        EXPECT_EQ(s.messages, (std::vector<int>{877, 877}));
        EXPECT_EQ(s.stores, 1);
        EXPECT_EQ(m.storedMode, 9);
        EXPECT_EQ(m.highestItem, 0);
        EXPECT_EQ(m.windowMode, ModeResult);
    }
    // Esc and back end the run with 0 and without storing, and unlike the on-screen pages they
    // need no login.
    for (int command : {2, 1021}) {
        RunModel m = model(5, 1, 1);
        ScriptedServices s;
        EXPECT_EQ(paperFormCommand(m, command, l, s).endRun, 0);
        EXPECT_EQ(s.stores, 0);
    }
}

// The result page after a run follows only once the audit trail records it: refused, the run
// ends (it is stored) without the page; a run that could not be stored is in no database to
// record it in, and its page follows as before, unasked.
TEST(ResultAfterARun, FollowsOnlyWhenRecorded)
{
    const PaperFormLayout l = paperFormLayout(18);
    // On screen the run was stored earlier, at item 175, so a failed store reaches the finish page
    // as the unstored flag. The paper form stores and opens the result in the same command, so
    // there the store itself has to fail. When it fails, no row is asked for, and mayOpen being
    // false makes no difference.
    struct Case {
        const char* name;
        bool paper;
        bool unstored;     // the store failed (finish page: before the command)
        bool mayOpen;      // the audit row can be written
        bool shown;        // the result page follows
        int resultsOpened; // rows asked for
    } cases[] = {
        {"on screen, recorded", false, false, true, true, 1},
        {"on screen, refused", false, false, false, false, 1},
        {"on screen, unstored", false, true, false, true, 0},
        {"paper, recorded", true, false, true, true, 1},
        {"paper, refused", true, false, false, false, 1},
        {"paper, unstored", true, true, false, true, 0},
    };
    // Overrides only the store, without counting it; the messages and the recording of the opened
    // result still behave as scripted.
    struct FailingStore : ScriptedServices {
        bool storeRun() override { return false; }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServices stores;
        FailingStore fails;
        // Both objects live for the whole round, and the conditional yields a reference to the
        // base part of one of them. Nothing is copied, so storeRun() still reaches the failing
        // override.
        ScriptedServices& s = c.unstored && c.paper ? fails : stores;
        s.resultMayOpen = c.mayOpen;
        if (c.paper) {
            RunModel m = model(5, 1, 1);
            const PaperEffects e = paperFormCommand(m, CmdContinue, l, s);
            EXPECT_EQ(e.toResult, c.shown);
            EXPECT_EQ(e.endRun, c.shown ? -1 : 1);
            EXPECT_EQ(m.unstored, c.unstored);
        } else {
            RunModel m = model(4, 2, 175);
            m.unstored = c.unstored;
            const PageEffects e = questionnaireCommand(m, CmdContinue, kExampleBoxes, s);
            // When the opening is refused the mode stays at the finish page, and the run ends with
            // 1 instead of showing a result.
            EXPECT_EQ(m.windowMode, c.shown ? ModeResult : ModeFinish);
            EXPECT_EQ(e.endRun, c.shown ? -1 : 1);
        }
        EXPECT_EQ(s.resultsOpened, c.resultsOpened);
    }
}

namespace {

// Answers keyed from a pattern: '1' at odd items, '2' at even ones.
QByteArray keyedAnswers()
{
    QByteArray a(kAnswerLength, kAnswerNone);
    for (int item = 1; item <= kItemCount; ++item)
        a[item] = item % 2 ? kAnswerTrue : kAnswerFalse;
    return a;
}

// The same with other answers at some items.
QByteArray keyedAnswers(std::initializer_list<std::pair<int, char>> changes)
{
    QByteArray a = keyedAnswers();
    for (const auto& [item, answer] : changes)
        a[item] = answer;
    return a;
}

// A paper form keyed twice at a stage, its cursor on `cursor`.
RunModel keyedForm(int stage, const QByteArray& answers, int cursor = 1)
{
    RunModel m = model(5, 1, 1);
    beginKeying(m, true);
    m.keying.stage = stage;
    m.answers = answers;
    m.paperCursor = cursor;
    if (stage >= KeyingSecond)
        m.keying.first = keyedAnswers();
    return m;
}

// Settling the differences at items 2 (first '2', second '1'), 40 ('2' and '9') and 175
// ('1' and '2'); 40 already settled to '1'.
RunModel settlingForm(int cursor = 2)
{
    // The stage is reached by confirming a differing second keying, so the keying data comes from
    // the code under test. The messages of that step go to a local services object and do not
    // appear in the calling test's records.
    RunModel m = keyedForm(KeyingSecond, keyedAnswers({{2, '1'}, {40, '9'}, {175, '2'}}), 1);
    ScriptedServices s;
    const PaperLayoutForTests l;
    paperFormCommand(m, 1022, l.layout, s);
    m.answers[40] = '1';
    // The '1' here marks the item as settled and is not its answer. The chosen answer is in
    // m.answers, so both have to be set for item 40 to count as settled to '1'.
    m.keying.settled[40] = '1';
    m.paperCursor = cursor;
    return m;
}

} // namespace

// The keyings of a form keyed twice: from a stage, a command (and the answer to message 877)
// to the stage, the cursor and the answers after it, what was asked and whether it was stored.
TEST(PaperFormKeyedTwice, StateTable)
{
    using tessutil::IdCancel;
    using tessutil::IdOk;
    const QByteArray keyed = keyedAnswers();
    const QByteArray differing = keyedAnswers({{2, '1'}, {40, '9'}, {175, '2'}});
    // Settling: the agreed answers, item 40 settled to '1', items 2 and 175 still to settle.
    const QByteArray settling = keyedAnswers({{2, '9'}, {40, '1'}, {175, '9'}});
    RunModel allSettled = settlingForm();
    // Item 175 is settled as unanswered on purpose: its '9' looks like an open difference, and
    // only the settled mark tells the two apart.
    allSettled.keying.settled[2] = allSettled.keying.settled[175] = '1';
    allSettled.answers[2] = '2';
    allSettled.answers[175] = '9';
    struct Case {
        const char* name;
        RunModel from;
        int command;
        int messageAnswer;
        int stage, cursor;
        QByteArray answers;
        std::vector<int> messages;
        int stores;
        bool redraw;
        int endRun;
    };
    const QByteArray fresh(kAnswerLength, kAnswerNone);
    // Two ways of moving are at work while settling. An answer goes on to the next unsettled item,
    // so from 2 it skips the settled 40 and lands on 175, and from 175 it wraps to 2. The arrows
    // stop at every difference, settled or not, so Down from 2 lands on 40. With differences left,
    // confirming asks no 877 and puts the cursor on the first of them, 2.
    const Case cases[] = {
        {"first keying confirmed: the grid empty again",
         keyedForm(KeyingFirst, keyed, 9),
         1022,
         IdOk,
         KeyingSecond,
         1,
         fresh,
         {877},
         0,
         true,
         -1},
        {"first keying, Enter, cancelled",
         keyedForm(KeyingFirst, keyed, 9),
         1,
         IdCancel,
         KeyingFirst,
         9,
         keyed,
         {877},
         0,
         false,
         -1},
        {"second keying as the first: stored",
         keyedForm(KeyingSecond, keyed, 5),
         1022,
         IdOk,
         KeyingSecond,
         5,
         keyed,
         {877},
         1,
         false,
         -1},
        {"second keying differs: the differences shown",
         keyedForm(KeyingSecond, differing, 5),
         1,
         IdOk,
         KeyingSettling,
         2,
         keyedAnswers({{2, '9'}, {40, '9'}, {175, '9'}}),
         {877, StrKeyingsDiffer},
         0,
         true,
         -1},
        {"second keying, cancelled",
         keyedForm(KeyingSecond, differing, 5),
         1022,
         IdCancel,
         KeyingSecond,
         5,
         differing,
         {877},
         0,
         false,
         -1},
        {"differences left: not even asked",
         settlingForm(40),
         1022,
         IdOk,
         KeyingSettling,
         2,
         settling,
         {StrDifferencesLeft},
         0,
         false,
         -1},
        {"all settled, confirmed: stored",
         allSettled,
         1022,
         IdOk,
         KeyingSettling,
         2,
         allSettled.answers,
         {877},
         1,
         false,
         -1},
        {"all settled, cancelled",
         allSettled,
         1,
         IdCancel,
         KeyingSettling,
         2,
         allSettled.answers,
         {877},
         0,
         false,
         -1},
        {"Esc in the second keying",
         keyedForm(KeyingSecond, differing, 5),
         2,
         IdOk,
         KeyingSecond,
         5,
         differing,
         {},
         0,
         false,
         0},
        {"Tilbage while settling",
         settlingForm(),
         1021,
         IdOk,
         KeyingSettling,
         2,
         settling,
         {},
         0,
         false,
         0},
        {"1 settles a difference, on to the next unsettled",
         settlingForm(),
         217,
         IdOk,
         KeyingSettling,
         175,
         keyedAnswers({{2, '1'}, {40, '1'}, {175, '9'}}),
         {},
         0,
         false,
         -1},
        {"Space settles to unanswered",
         settlingForm(175),
         1084,
         IdOk,
         KeyingSettling,
         2,
         keyedAnswers({{2, '9'}, {40, '1'}, {175, '9'}}),
         {},
         0,
         false,
         -1},
        {"a settled difference chosen anew",
         settlingForm(40),
         221,
         IdOk,
         KeyingSettling,
         175,
         keyedAnswers({{2, '9'}, {40, '2'}, {175, '9'}}),
         {},
         0,
         false,
         -1},
        {"an item both keyings agree on stays",
         settlingForm(3),
         221,
         IdOk,
         KeyingSettling,
         3,
         settling,
         {},
         0,
         false,
         -1},
        {"Down to the next difference",
         settlingForm(2),
         1071,
         IdOk,
         KeyingSettling,
         40,
         settling,
         {},
         0,
         false,
         -1},
        {"Down from the last difference to the first",
         settlingForm(175),
         1071,
         IdOk,
         KeyingSettling,
         2,
         settling,
         {},
         0,
         false,
         -1},
        {"Up from the first difference to the last",
         settlingForm(2),
         1072,
         IdOk,
         KeyingSettling,
         175,
         settling,
         {},
         0,
         false,
         -1},
        {"Up from an agreed item",
         settlingForm(100),
         1072,
         IdOk,
         KeyingSettling,
         40,
         settling,
         {},
         0,
         false,
         -1},
    };
    const PaperLayoutForTests l;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunModel m = c.from;
        ScriptedServices s;
        s.messageAnswer = c.messageAnswer;
        const PaperEffects e = paperFormCommand(m, c.command, l.layout, s);
        EXPECT_EQ(m.keying.stage, c.stage);
        EXPECT_EQ(m.paperCursor, c.cursor);
        EXPECT_EQ(m.answers, c.answers);
        EXPECT_EQ(s.messages, c.messages);
        EXPECT_EQ(s.stores, c.stores);
        EXPECT_EQ(m.storedMode, c.stores ? 9 : 0);
        // The result page follows only from a store; neither a cancelled message nor a change of
        // stage may lead to it.
        EXPECT_EQ(e.toResult, c.stores == 1);
        EXPECT_EQ(e.redraw, c.redraw);
        EXPECT_EQ(e.endRun, c.endRun);
        // Checked after every command, also the cancelled and ignored ones, since each must leave
        // the stage, both keyings, the settled marks and the answers in agreement.
        EXPECT_TRUE(consistentKeying(m.keying, m.answers));
        if (c.stores) {
            // nextUnsettled() gives 0 when no difference is left. That holds for a form whose
            // differences were all settled and for one whose two keyings were equal from the
            // start.
            EXPECT_EQ(nextUnsettled(m.keying, 1), 0) << "nothing stored with a difference left";
        }
    }
}

// What the test leader is told: the differing items, and later those left to settle.
TEST(PaperFormKeyedTwice, TheDifferencesAreListedAndCounted)
{
    RunModel m = keyedForm(KeyingSecond, keyedAnswers({{2, '1'}, {40, '9'}, {175, '2'}}), 5);
    ScriptedServices s;
    const PaperLayoutForTests l;
    paperFormCommand(m, 1022, l.layout, s);
    ASSERT_EQ(s.messageArgs.size(), 1u);
    // The arguments are the number of differing items and then their list. Message 877 was asked
    // first but has no arguments, so this entry is index 0.
    EXPECT_EQ(s.messageArgs[0], (QStringList{"3", "2, 40, 175"}));
    // Both keyings are kept as typed, although the form now shows '9' at the three differing
    // items. The differences can therefore still be worked out after some of them are settled.
    EXPECT_EQ(m.keying.second, keyedAnswers({{2, '1'}, {40, '9'}, {175, '2'}}));
    EXPECT_EQ(m.keying.first, keyedAnswers());
    EXPECT_EQ(differingItems(m.keying), (QList<int>{2, 40, 175}));

    m.paperCursor = 175;
    paperFormCommand(m, 217, l.layout, s); // 175 settled, on to 2
    EXPECT_EQ(m.paperCursor, 2);
    // The cursor is moved to an agreed item so that the last check shows the refused confirmation
    // bringing it back to item 2.
    m.paperCursor = 100;
    paperFormCommand(m, 1022, l.layout, s);
    ASSERT_EQ(s.messageArgs.size(), 2u);
    // Items 2 and 40 are left once 175 is settled, so the count is 2. The second argument names
    // only the first item left, which is also 2, and is not a list as in the earlier message.
    EXPECT_EQ(s.messageArgs[1], (QStringList{"2", "2"}));
    EXPECT_EQ(m.paperCursor, 2) << "the cursor on the first difference left";
}

// Clicks while settling: only a differing item's circles and number take them.
TEST(PaperFormKeyedTwice, ClicksSettleOnlyDifferingItems)
{
    const PaperLayoutForTests l;
    const struct {
        const char* what;
        QPoint p;
        int item;
        char answer;
        int cursor;
    } clicks[] = {
        {"item 2's false circle", l.layout.falseCircle(2).center(), 2, '2', 175},
        {"item 175's true circle", l.layout.trueCircle[175].center(), 175, '1', 2},
        {"item 175's number", l.layout.trueCircle[175].topLeft() + QPoint(-5, 5), 175, '9', 2},
        {"an agreed item's circle", l.layout.trueCircle[3].center(), 0, 0, 40},
        {"nowhere", QPoint(5, 5), 0, 0, 40},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.what);
        RunModel m = settlingForm(40);
        const QByteArray before = m.answers;
        const PaperEffects e = paperFormClick(m, c.p, l.layout);
        EXPECT_EQ(e.circlesOf, c.item);
        EXPECT_EQ(m.paperCursor, c.cursor);
        QByteArray expected = before;
        if (c.item) {
            expected[c.item] = c.answer;
            // The mark is '1' whatever the answer is, also for '2' and for the cleared '9'.
            EXPECT_EQ(m.keying.settled.at(c.item), '1');
        }
        EXPECT_EQ(m.answers, expected);
    }
}

// Keyings that differ at every item: all 175 listed, settled one after another with the
// keys, the cursor going on by itself, then stored as chosen.
TEST(PaperFormKeyedTwice, EveryItemDiffering)
{
    RunModel m = keyedForm(KeyingSecond, QByteArray(kAnswerLength, '2'), 1);
    m.keying.first = QByteArray(kAnswerLength, '1');
    // Filling the arrays also overwrote index 0, which is no item. It gets its '9' back in both
    // keyings, so that only the 175 items differ and the final comparison with chosen holds.
    m.keying.first[0] = m.answers[0] = '9';
    ScriptedServices s;
    const PaperLayoutForTests l;
    paperFormCommand(m, 1022, l.layout, s);
    ASSERT_EQ(m.keying.stage, KeyingSettling);
    ASSERT_EQ(s.messageArgs.size(), 1u);
    EXPECT_EQ(s.messageArgs[0].at(0), "175");
    EXPECT_EQ(s.messageArgs[0].at(1).split(", ").size(), 175);
    EXPECT_EQ(m.paperCursor, 1);
    QByteArray chosen(kAnswerLength, '9');
    static const int keys[] = {217, 221, 1084};
    for (int item = 1; item <= kItemCount; ++item) {
        // Checked before each key, so an item skipped or visited twice is caught where it happens,
        // before the key can settle the wrong item.
        ASSERT_EQ(m.paperCursor, item);
        // The keys take turns by item % 3: item 1 gets 221 and becomes '2', item 2 gets 1084 and
        // stays '9', item 3 gets 217 and becomes '1'. Leaving an item unanswered must settle it
        // just as an answer does.
        const int key = keys[item % 3];
        chosen[item] = key == 217 ? '1' : key == 221 ? '2' : '9';
        paperFormCommand(m, key, l.layout, s);
    }
    EXPECT_EQ(m.answers, chosen);
    paperFormCommand(m, 1022, l.layout, s);
    // The first 1022 only opened the settling, so one store in all shows that nothing was stored
    // before the last difference was settled.
    EXPECT_EQ(s.stores, 1);
    EXPECT_EQ(m.answers, chosen) << "stored as chosen";
}
