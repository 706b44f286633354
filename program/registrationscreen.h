#pragma once
// The new-test registration screen: eight fields, "&Afbryd" and "&Fortsæt >>". It owns its
// fields (made at each set-up, destroyed when it is left), their navigation and the key
// filter of "Alder" and "Køn". A run that ends with a result asks for the earlier-tests
// screen; cancelling asks for the start screen.

#include "registration.h"
#include "screen.h"

#include <QPointer>
#include <array>

class AgeSexKeyFilter;
class FieldNavigation;

class RegistrationScreen : public Screen {
    Q_OBJECT
  public:
    RegistrationScreen(SharedButtons& buttons, const ScreenContext& context, QWidget* parent);
    void enter() override;
    void leave() override;

    // False while an on-screen run has the main window: the screen is then not painted.
    bool registrationVisible() const { return m_visible; }
    // The field with the given id (0 to 7) while the screen is set up, else nullptr.
    QWidget* field(int id) const;

  public slots:
    void command(int id) override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void createFields();
    void showFields(bool visible);
    RegistrationEntries readEntries() const;
    void fillRecalledEntries();
    void cancel();
    void continueRegistration();
    // Runs the test library's entry with the choice; the main window is the backdrop of an
    // on-screen run. Returns the entry's result.
    int runTest(int choice);

    std::array<QPointer<QWidget>, kRegistrationFieldCount> m_fields{};
    FieldNavigation* m_navigation = nullptr;
    AgeSexKeyFilter* m_keyFilter = nullptr;
    bool m_visible = true;
};
