#pragma once
// The start screen: the picture, the notice and the buttons "&Ny test", "&Tidligere test"
// and "&Afslut".

#include "screen.h"

class StartScreen : public Screen {
    Q_OBJECT
  public:
    StartScreen(SharedButtons& buttons, const ScreenContext& context, QWidget* parent);
    void enter() override;

  public slots:
    void command(int id) override;

  signals:
    // Commands 91 and 63, 92 and 64, and 90, 102 and 103.
    void newTestWanted();
    void earlierTestsWanted();
    void endWanted();

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The notice under the start screen's picture: the rights notice, the build date and the
// utility library's version, and the developer's credit.
QString noticeText();
