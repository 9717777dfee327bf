// Builds the main window's pages: the shell's own controls here, each page's content through its
// subsystem's builder, in an order that keeps the stacking of the controls (later children lie on
// top).
#include "app/window_controls.h"

#include <QObject>

#include "skin/ui/accessibility.h"
#include "skin/ui/page_builder.h"

namespace tkmv {

using build::Builder;
using build::N;

namespace {

// Keeps the built controls with the form that owns them.
class ControlsHolder : public QObject {
  public:
    ControlsHolder(QObject* form, MainWindowControls controls)
        : QObject(form), controls_(std::move(controls)) {}
    const MainWindowControls& controls() const { return controls_; }

  private:
    MainWindowControls controls_;
};

const ControlsHolder* HolderOf(const QWidget* form) {
    if (!form) return nullptr;
    for (QObject* child : form->children()) {
        if (auto* holder = dynamic_cast<const ControlsHolder*>(child)) return holder;
    }
    return nullptr;
}

QFrame* MakePage(QWidget* form, const QString& name, QSize size) {
    auto* page = new QFrame(form);
    page->setObjectName(name);
    page->setGeometry(QRect(QPoint(0, 0), size));
    page->setFrameShape(QFrame::NoFrame);
    return page;
}

// A cover: a transparent label over a page that swallows all pointer input while shown.
SkinLabel* MakeCover(QWidget* page, const QString& name, QSize size) {
    auto* cover = new SkinLabel(page);
    cover->setObjectName(name);
    cover->setCover(true);
    cover->setGeometry(QRect(QPoint(0, 0), size));
    return cover;
}

}  // namespace

MainWindowControls BuildMainWindowControls(QWidget* form) {
    if (!form) return {};
    if (const ControlsHolder* holder = HolderOf(form)) return holder->controls();
    InstallSkinAccessibility();

    MainWindowControls c;
    ShellControls& shell = c.shell;
    const QSize skinSize(1030, 662);
    for (int k = 1; k <= 6; ++k) shell.pages[k - 1] = MakePage(form, N("gbPage", k), skinSize);
    shell.pages[6] = MakePage(form, "gbPage7", QSize(kEngineerPageWidth, kEngineerPageHeight));

    for (int k = 1; k <= 6; ++k) {
        Builder b(shell.Page(k));
        shell.backgrounds[k - 1] = b.Picture(N("Img_Base_", k));
    }
    c.keyPage = BuildKeyPage(shell.Page(1));
    c.advancedPage = BuildAdvancedPage(shell.Page(2));
    c.lightPage = BuildLightPage(shell.Page(3));
    c.macroPage = BuildMacroPage(shell.Page(4));
    c.supportPage = BuildSupportPage(shell.Page(5));
    c.firePage = BuildFirePage(shell.Page(6));
    c.engineerPage = BuildEngineerPage(shell.Page(7));
    for (int n = 1; n <= 5; ++n) {
        Builder b(shell.Page(n));
        const QStringList& families = ButtonFamilies();
        for (int f = 0; f < families.size() && f < kNavFamilyCount; ++f) {
            NavButton& copy = shell.navigation[f][n - 1];
            copy.picture = b.Picture("Img_" + families[f] + "_" + QString::number(n));
            copy.button = b.Label("Btn_" + families[f] + "_" + QString::number(n));
            copy.button->setCursor(Qt::PointingHandCursor);
            // A caption longer than its button ("English (brief)") is drawn smaller, not cut.
            copy.button->setShrinkToFit(true);
        }
        // The engineer navigation buttons are designed hidden.
        shell.Nav(NavFamily::Engineer, n).picture->hide();
        shell.Nav(NavFamily::Engineer, n).button->hide();
    }
    c.functionMenus = BuildFunctionMenus(form);

    // Page-state and language radios in hidden groups.
    shell.pageStates = build::RadioGroup<8>(form, "gbPageCtl", "rb_");
    shell.pageStates[0]->setChecked(true);
    shell.languages = build::RadioGroup<3>(form, "gbLangCtl", "rb_Lang");
    shell.languages[0]->setChecked(true);

    for (int n = 1; n <= 5; ++n) {
        shell.covers[n - 1] = MakeCover(shell.Page(n), N("Disable_All_", n), skinSize);
        shell.covers[n - 1]->raise();
    }
    shell.macroCover = MakeCover(shell.Page(4), "Disable_All_4_1", skinSize);
    shell.macroCover->hide();
    shell.macroCover->raise();

    for (int k = 2; k <= 7; ++k) shell.Page(k)->hide();
    shell.Page(1)->show();

    new ControlsHolder(form, c);
    return c;
}

const MainWindowControls* BuiltControls(const QWidget* form) {
    const ControlsHolder* holder = HolderOf(form);
    return holder ? &holder->controls() : nullptr;
}

void SetKeyLabelTexts(QWidget* form, const std::array<QString, 12>& texts) {
    if (const MainWindowControls* c = BuiltControls(form)) {
        for (std::size_t k = 0; k < texts.size(); ++k) c->keyPage.keys[k]->setText(texts[k]);
    }
}

std::array<QString, 12> KeyLabelTexts(const QWidget* form) {
    std::array<QString, 12> texts;
    if (const MainWindowControls* c = BuiltControls(form)) {
        for (std::size_t k = 0; k < texts.size(); ++k) texts[k] = c->keyPage.keys[k]->text();
    }
    return texts;
}

}  // namespace tkmv
