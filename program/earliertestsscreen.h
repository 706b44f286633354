#pragma once
// The earlier-tests screen: the register of test persons with "&Afbryd", "&Vis resultat",
// "&Fjern ", "&Eksporter data" and "&Sikkerhedskopi". It owns its list (made at each
// set-up, destroyed when it is left), the sort state and the remembered row, which outlive
// the list for the rest of the program's run. "&Afbryd" asks for the start screen.

#include "screen.h"

#include <QList>
#include <QPointer>
#include <QTreeView>

class PersonListModel;

class EarlierTestsScreen : public Screen {
    Q_OBJECT
  public:
    EarlierTestsScreen(SharedButtons& buttons, const ScreenContext& context, QWidget* parent);
    void enter() override;
    void leave() override;

    // The list while the screen is set up, else nullptr.
    QTreeView* list() const { return m_list; }
    // The row the last show or remove command acted on.
    int rememberedRow() const { return m_rememberedRow; }

  public slots:
    void command(int id) override;
    // A click on the header of list column `column`.
    void columnClicked(int column);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void createList();
    PersonListModel* model() const;
    void fillList();
    void focusList();
    void selectRow(int row);
    QList<int> selectedIds();
    void showResult();
    void removePersons();
    void removePerson(int id);

    QPointer<QTreeView> m_list;
    int m_sortColumn = 9; // ID
    bool m_sortDescending = true;
    int m_rememberedRow = 0;
};
