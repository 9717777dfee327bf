/*
 * Binds the engineer gun tab to a GunKeyList read from GunKeyListPath(). The constructor loads the
 * list, reports a load error to the skin, hands the entries to the window's editors, fills the
 * tab's combo boxes and wires Add, Delete and row clicks. Every change goes through Save, which
 * lets the list update against its file, republishes the entries and redraws all views so the key
 * page's labels follow. In both the tab's list and the button menu's copy, row r stands for entry
 * r + 1.
 */
#include "fire/ui/gun_keys_view.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "pages/page_editors.h"

namespace tkmv {

namespace {

// Items are added only to an empty box, and `current` is chosen only when nothing is chosen yet,
// so a later call keeps both the items and the user's choice.
void Fill(QComboBox* box, const QStringList& items, int current) {
    if (!box) return;
    if (box->count() == 0) box->addItems(items);
    if (box->currentIndex() < 0) box->setCurrentIndex(current);
}

// A missing box, or one with no current item, reads as item 0, so Add can still build an entry.
int Item(const QComboBox* box) {
    return box ? std::max(0, box->currentIndex()) : 0;
}

}  // namespace

GunKeysView::GunKeysView(WindowServices& window, const Controls& controls, KeyPageView& keyPage)
    : window_(window), c_(controls), keys_(keyPage.Editor()) {
    // LB_Script lists the entries with a code in order: row r is entry r + 1.
    keyPage.SetGunKeyOfRow([this](int row) { return list_.Entry(row + 1); });
    if (const std::string error = list_.Load(GunKeyListPath()); !error.empty()) {
        window_.ReportSkinError(QString::fromStdString(error));
    }
    // SetGunKeys runs only when the list is present, even if the load reported an error.
    if (list_.Present()) window_.Editors().SetGunKeys(list_.Entries());

    const EngineerGunTabControls& g = c_.gunTab;
    QStringList numbers, starts, colours;
    // Number items show 1..kGunKeyListSize and start items 0..kGunKeyListSize-1; Add adds 1 to the
    // number item but takes the start item as it is.
    for (int n = 1; n <= kGunKeyListSize; ++n) numbers << QString::number(n);
    for (int n = 0; n < kGunKeyListSize; ++n) starts << QString::number(n);
    for (int n = 1; n <= 9; ++n) colours << QString::number(n);
    // "User Color" is item 9, so Add stores it as colourItem 10.
    colours << QStringLiteral("User Color");
    const QStringList onOff{QStringLiteral("Disable"), QStringLiteral("Enable")};
    Fill(g.sosType, onOff, 0);
    Fill(g.sosLb, onOff, 0);
    Fill(g.sosNumber, numbers, 0);
    Fill(g.sosStartIndex, starts, 0);
    Fill(g.sosColor, colours, 0);
    if (g.addScript)
        QObject::connect(g.addScript, &QPushButton::clicked, g.addScript, [this] { Add(); });
    if (g.delScript) {
        QObject::connect(g.delScript, &QPushButton::clicked, g.delScript, [this] { Delete(); });
    }
    if (g.scriptNameList) {
        QObject::connect(g.scriptNameList, &QListWidget::itemClicked, g.scriptNameList,
                         [this](QListWidgetItem* item) {
                             Load(c_.gunTab.scriptNameList->row(item));
                         });
    }
    // ShowList takes a 1-based entry, so Count() selects the last row.
    ShowList(list_.Count());
}

void GunKeysView::ShowList(int select) {
    for (QListWidget* list : {c_.gunTab.scriptNameList, c_.scriptList}) {
        if (!list) continue;
        list->clear();
        for (const std::string& name : list_.Names()) list->addItem(QString::fromStdString(name));
    }
    if (QListWidget* names = c_.gunTab.scriptNameList) {
        // A select of 0 or past the last row sets no current row after the clear above.
        if (select >= 1 && select <= names->count()) names->setCurrentRow(select - 1);
    }
}

void GunKeysView::Add() {
    const EngineerGunTabControls& g = c_.gunTab;
    GunKeyEntry entry;
    // Item 1 is "Enable" in both on/off boxes.
    entry.colourMode = Item(g.sosType) == 1;
    entry.keepLeftKey = Item(g.sosLb) == 1;
    entry.start = Item(g.sosStartIndex);
    entry.number = Item(g.sosNumber) + 1;
    entry.colourItem = Item(g.sosColor) + 1;
    Save([&](GunKeyList& list) { return list.Add(GunKeyCodeOf(entry)); });
    // The last row is selected, where Add is expected to have put the new entry.
    ShowList(list_.Count());
}

void GunKeysView::Delete() {
    const QListWidget* names = c_.gunTab.scriptNameList;
    if (!names || names->currentRow() < 0) return;
    // The list row is 0-based; entries are 1-based.
    const int row = names->currentRow() + 1;
    const std::optional<KeyCode> shown = list_.Entry(row);
    if (!shown) return;
    // The entry shown in that row; another program may have moved it in the file.
    std::optional<int> next;
    Save([&](GunKeyList& list) {
        // If the shown code is still at `row` it is removed there; otherwise the first entry
        // holding it is used. Example: row 3 shown, the file now has it at entry 5, so entry 5 is
        // removed; if it is nowhere, `at` stays 0, nothing is removed and the change returns
        // false.
        int at = list.Entry(row) == shown ? row : 0;
        for (int n = 1; at == 0 && n <= list.Count(); ++n) {
            if (list.Entry(n) == shown) at = n;
        }
        next = at > 0 ? list.Remove(at) : std::nullopt;
        return next.has_value();
    });
    // Remove's result picks the row to select; when nothing was removed the last row is selected.
    ShowList(next.value_or(list_.Count()));
}

void GunKeysView::Load(int row) {
    const std::optional<KeyCode> code = list_.Entry(row + 1);
    if (!code) return;
    const GunKeyEntry entry = GunKeyEntryOf(*code);
    const EngineerGunTabControls& g = c_.gunTab;
    if (g.sosType) g.sosType->setCurrentIndex(entry.colourMode ? 1 : 0);
    if (g.sosLb) g.sosLb->setCurrentIndex(entry.keepLeftKey ? 1 : 0);
    if (g.sosStartIndex) g.sosStartIndex->setCurrentIndex(entry.start);
    // The number is stored 1-based, so its item is number - 1; the start maps straight to its
    // item.
    if (g.sosNumber) g.sosNumber->setCurrentIndex(entry.number - 1);
    // Outside colour mode the colour box keeps its previous choice.
    if (g.sosColor && entry.colourMode) g.sosColor->setCurrentIndex(entry.colourItem - 1);
}

void GunKeysView::Save(const std::function<bool(GunKeyList&)>& change) {
    const std::string error = list_.Update(GunKeyListPath(), change);
    // Entries are republished and views redrawn even when Update returned an error; the error is
    // shown last.
    if (list_.Present()) window_.Editors().SetGunKeys(list_.Entries());
    window_.RedrawViews();
    if (!error.empty()) window_.ShowMessageText(QString::fromStdString(error));
}

}  // namespace tkmv
