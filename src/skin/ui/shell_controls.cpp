/*
 * Looks up a form's page frames gbPage1..gbPage7 and its checked page-state radio by object name,
 * searching direct children only and giving nullptr or 0 when absent.
 */
#include "skin/ui/shell_controls.h"

namespace tkmv {

QWidget* Page(const QWidget* form, int k) {
    if (!form || k < 1 || k > 7) return nullptr;
    return form->findChild<QFrame*>("gbPage" + QString::number(k), Qt::FindDirectChildrenOnly);
}

int CheckedPageState(const QWidget* form) {
    const QWidget* group =
        form ? form->findChild<QWidget*>("gbPageCtl", Qt::FindDirectChildrenOnly) : nullptr;
    if (!group) return 0;
    // The lowest-numbered checked radio wins.
    for (int k = 1; k <= 8; ++k) {
        const auto* radio =
            group->findChild<QRadioButton*>("rb_" + QString::number(k), Qt::FindDirectChildrenOnly);
        if (radio && radio->isChecked()) return k;
    }
    return 0;
}

}  // namespace tkmv
