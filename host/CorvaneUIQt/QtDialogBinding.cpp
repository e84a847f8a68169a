/*
 * Mirrors a WDialog in Qt widgets. The constructor builds and places one widget per dialog item,
 * widget signals feed user input to the dialog's Simulate calls through Act, and Sync copies each
 * item's state back into its widget. Attach hands this binding to the dialog through Initialise
 * and does the first full sync; the destructor undoes that hand-over. itsSyncing and signal
 * blockers keep Sync's own widget updates from reaching the dialog as user actions. Registered
 * builders replace the built-in widget of a control kind.
 */
#include "QtDialogBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include "QtFailureReport.h"
#include "QtIcons.h"
#include "QtText.h"

namespace {
std::map<XDialogControlKind, QtDialogBinding::Builder>& Builders() {
    // A function-local static, so the registry exists on first use whatever the order of static
    // initialisation.
    static std::map<XDialogControlKind, QtDialogBinding::Builder> ourBuilders;
    return ourBuilders;
}

void SetSwatch(QPushButton* button, const XARGB32Colour& colour) {
    QPixmap swatch(16, 16);
    swatch.fill(QColor(colour.GetRed(), colour.GetGreen(), colour.GetBlue()));
    button->setIcon(QIcon(swatch));
}
}  // namespace

QRect QtDialogBinding::ToPixels(const XRect& r) {
    // Dialog units are halves of kUnitX across and quarters of kUnitY down; each product is taken
    // before the integer division, so a left of 7 becomes 7 * kUnitX / 2, truncated.
    return QRect(r.itsLeft * kUnitX / 2, r.itsTop * kUnitY / 4, r.GetWidth() * kUnitX / 2, r.GetHeight() * kUnitY / 4);
}

QSize QtDialogBinding::ToPixels(SInt32 width, SInt32 height) { return QSize(width * kUnitX / 2, height * kUnitY / 4); }

// A second registration for the same kind replaces the first.
void QtDialogBinding::RegisterBuilder(XDialogControlKind kind, Builder builder) { Builders()[kind] = std::move(builder); }

QtDialogBinding::QtDialogBinding(WDialog& dialog, QWidget* container) : itsDialog(dialog), itsContainer(container) {
    for (SInt32 id : dialog.GetItemIDs()) {
        QWidget* widget = Build(dialog.GetItem(id));
        // Items without a widget stay out of itsWidgets, so Sync, focus changes and GetWidget
        // ignore them.
        if (!widget) continue;
        widget->setGeometry(ToPixels(dialog.GetItem(id).itsSpec.itsRect));
        // Each widget can be found by name as "control" followed by its id, such as "control12".
        widget->setObjectName(QStringLiteral("control%1").arg(id));
        itsWidgets[id] = widget;
    }
    // Group boxes stay behind the controls they frame.
    for (auto& [id, widget] : itsWidgets)
        if (dialog.GetItem(id).itsSpec.itsKind == XDialogControlKind::kGroupBox) widget->lower();
}

QtDialogBinding::~QtDialogBinding() {
    // Only a binding that was attached clears the dialog's runner.
    if (itsAttached) itsDialog.AttachRunner(nullptr);
}

void QtDialogBinding::Attach() {
    itsAttached = true;
    // Initialise runs before SyncAll, so the widgets show the state the dialog sets up while
    // initialising.
    itsDialog.Initialise(this);
    SyncAll();
}

// Returns the dialog's current result at once; no event loop runs here.
SInt32 QtDialogBinding::Run(WDialog& dialog) { return dialog.GetResult(); }

QWidget* QtDialogBinding::GetWidget(SInt32 controlID) const {
    auto found = itsWidgets.find(controlID);
    return found == itsWidgets.end() ? nullptr : found->second;
}

void QtDialogBinding::Act(const std::function<void()>& action) {
    // Signals that arrive while Sync updates widgets are dropped, so showing dialog state is never
    // read back as user input.
    if (itsSyncing) return;
    QtFailureReport::Guard(itsContainer, action);
    SyncAll();  // the acted widget too: the dialog may have refused or changed the action
    // The after-action callback runs only once the widgets show the dialog's state.
    if (itsAfterAction) itsAfterAction();
}

QWidget* QtDialogBinding::Build(const XDialogItem& item) {
    const XDialogControlSpec& spec = item.itsSpec;
    const SInt32 id = spec.itsID;
    WDialog& d = itsDialog;
    QWidget* parent = itsContainer;
    auto found = Builders().find(spec.itsKind);
    // A registered builder owns the whole widget: its result gets no tooltip and no signal
    // connections from here.
    if (found != Builders().end()) return found->second(item, parent);
    const QIcon icon = spec.itsIcon ? QtIcons::Find(spec.itsIcon) : QIcon();
    QWidget* widget = nullptr;
    switch (spec.itsKind) {
    case XDialogControlKind::kStatic:
        widget = new QLabel(ToQString(item.itsText), parent);
        break;
    case XDialogControlKind::kEdit: {
        if (spec.itsMultiLine) {
            auto* text = new QPlainTextEdit(parent);
            text->setReadOnly(spec.itsReadOnly);
            text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            QObject::connect(text, &QPlainTextEdit::textChanged, text, [this, &d, id, text] {
                // Line breaks are CR LF in the dialog's text.
                const QString typed = text->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
                Act([&] { d.SimulateEdit(id, FromQString(typed)); });
            });
            widget = text;
            break;
        }
        auto* edit = new QLineEdit(parent);
        edit->setReadOnly(spec.itsReadOnly);
        // textEdited fires only for typing, not for setText, so Sync's own updates raise no edit.
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [this, &d, id](const QString& text) { Act([&] { d.SimulateEdit(id, FromQString(text)); }); });
        widget = edit;
        break;
    }
    case XDialogControlKind::kButton:
    case XDialogControlKind::kDefaultButton:
    case XDialogControlKind::kColourButton: {
        auto* button = new QPushButton(ToQString(item.itsText), parent);
        // An icon that is found replaces the button text, and Sync then leaves the text alone too.
        if (!icon.isNull()) {
            button->setIcon(icon);
            button->setText(QString());
        }
        // Only the default-button kind is default and auto-default, so Enter presses no other push
        // button.
        button->setDefault(spec.itsKind == XDialogControlKind::kDefaultButton);
        button->setAutoDefault(spec.itsKind == XDialogControlKind::kDefaultButton);
        QObject::connect(button, &QPushButton::clicked, button, [this, &d, id] { Act([&] { d.SimulateClick(id); }); });
        widget = button;
        break;
    }
    case XDialogControlKind::kCheckBox:
    case XDialogControlKind::kRadioButton: {
        QAbstractButton* button = nullptr;
        // Push-like check boxes and radio buttons become checkable tool buttons that show only
        // their icon when one is found, and otherwise their text.
        if (spec.itsPushLike) {
            auto* tool = new QToolButton(parent);
            tool->setCheckable(true);
            tool->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
            button = tool;
        } else if (spec.itsKind == XDialogControlKind::kCheckBox) {
            button = new QCheckBox(parent);
        } else {
            button = new QRadioButton(parent);
        }
        button->setText(WithoutMnemonic(item.itsText));
        if (!icon.isNull()) button->setIcon(icon);
        button->setAutoExclusive(false);  // the dialog keeps radio groups
        // Qt toggles the button on click, but the dialog decides: the SyncAll after SimulateClick
        // sets whatever checked state the dialog keeps.
        QObject::connect(button, &QAbstractButton::clicked, button, [this, &d, id] { Act([&] { d.SimulateClick(id); }); });
        widget = button;
        break;
    }
    case XDialogControlKind::kComboBox: {
        auto* combo = new QComboBox(parent);
        // activated fires only for a choice the user makes, with the chosen index.
        QObject::connect(combo, &QComboBox::activated, combo,
                         [this, &d, id](int index) { Act([&] { d.SimulateSelect(id, index); }); });
        widget = combo;
        break;
    }
    case XDialogControlKind::kListBox:
    case XDialogControlKind::kCheckListBox: {
        auto* list = new QListWidget(parent);
        QObject::connect(list, &QListWidget::currentRowChanged, list,
                         [this, &d, id](int row) { Act([&] { d.SimulateSelect(id, row); }); });
        if (spec.itsKind == XDialogControlKind::kCheckListBox)
            QObject::connect(list, &QListWidget::itemChanged, list, [this, &d, id, list](QListWidgetItem* changed) {
                const int row = list->row(changed);
                // Check states map as 1 checked, 2 partly checked and 0 unchecked, the same codes
                // that Sync reads back.
                const SInt32 state = changed->checkState() == Qt::Checked ? 1 : changed->checkState() == Qt::PartiallyChecked ? 2 : 0;
                Act([&] { d.SimulateItemCheck(id, row, state); });
            });
        widget = list;
        break;
    }
    case XDialogControlKind::kSlider: {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        // valueChanged fires for every step while dragging, so each step becomes its own slider
        // action.
        QObject::connect(slider, &QSlider::valueChanged, slider,
                         [this, &d, id](int value) { Act([&] { d.SimulateSlider(id, value); }); });
        widget = slider;
        break;
    }
    case XDialogControlKind::kGroupBox:
        widget = new QGroupBox(WithoutMnemonic(item.itsText), parent);
        break;
    }
    // Any kind the switch does not handle leaves widget null, and the item gets no widget.
    if (widget && !spec.itsTooltip.empty()) widget->setToolTip(ToQString(spec.itsTooltip));
    return widget;
}

void QtDialogBinding::ItemChanged(WDialog&, SInt32 controlID) { Sync(controlID); }

void QtDialogBinding::FocusChanged(WDialog&, SInt32 controlID) {
    if (QWidget* widget = GetWidget(controlID)) widget->setFocus();
}

void QtDialogBinding::SyncAll() {
    for (auto& [id, widget] : itsWidgets) Sync(id);
}

void QtDialogBinding::Sync(SInt32 controlID) {
    QWidget* widget = GetWidget(controlID);
    if (!widget) return;
    const XDialogItem& item = itsDialog.GetItem(controlID);
    ++itsSyncing;
    // The blocker silences this widget's own signals; itsSyncing also covers signals that other
    // widgets raise meanwhile.
    const QSignalBlocker blocker(widget);
    widget->setEnabled(item.itsEnabled);
    widget->setVisible(item.itsVisible);
    // Geometry is reapplied on every sync, so a moved or resized item follows the dialog.
    widget->setGeometry(ToPixels(item.itsSpec.itsRect));
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(ToQString(item.itsText));
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        // Shown with plain line feeds; CR LF and lone CR are both line breaks.
        QString shown = ToQString(item.itsText);
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // Text is replaced only when it differs, so the cursor and scroll position of an unchanged
        // edit stay.
        if (text->toPlainText() != shown) text->setPlainText(shown);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        const QString text = ToQString(item.itsText);
        if (edit->text() != text) edit->setText(text);
        // Byte offsets of 8-bit text are character offsets.
        edit->setSelection(item.itsSelStart, item.itsSelEnd - item.itsSelStart);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A changed item count rebuilds the entries; with the same count they are renamed in
        // place.
        if (combo->count() != SInt32(item.itsStrings.size())) combo->clear();
        for (size_t i = 0; i < item.itsStrings.size(); ++i) {
            const QString text = ToQString(item.itsStrings[i]);
            if (SInt32(i) < combo->count()) combo->setItemText(int(i), text);
            else combo->addItem(text);
        }
        // An itsCurSel of -1 leaves no entry chosen.
        combo->setCurrentIndex(item.itsCurSel);
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        const bool checks = item.itsSpec.itsKind == XDialogControlKind::kCheckListBox;
        if (list->count() != SInt32(item.itsStrings.size())) list->clear();
        for (size_t i = 0; i < item.itsStrings.size(); ++i) {
            QListWidgetItem* row = SInt32(i) < list->count() ? list->item(int(i)) : new QListWidgetItem(list);
            row->setText(ToQString(item.itsStrings[i]));
            Qt::ItemFlags flags = Qt::ItemIsSelectable;
            // A disabled entry keeps ItemIsSelectable but loses ItemIsEnabled, so it is greyed and
            // cannot be picked.
            if (item.itsItemEnabled[i]) flags |= Qt::ItemIsEnabled;
            if (checks) {
                flags |= Qt::ItemIsUserCheckable;
                row->setCheckState(item.itsItemChecks[i] == 1 ? Qt::Checked
                                   : item.itsItemChecks[i] == 2 ? Qt::PartiallyChecked
                                                                : Qt::Unchecked);
            }
            row->setFlags(flags);
        }
        list->setCurrentRow(item.itsCurSel);
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        slider->setRange(item.itsRangeMin, item.itsRangeMax);
        slider->setValue(item.itsPos);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(WithoutMnemonic(item.itsText));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const XDialogControlKind kind = item.itsSpec.itsKind;
        if (kind == XDialogControlKind::kCheckBox || kind == XDialogControlKind::kRadioButton) {
            // itsCheck 0 is unchecked, 2 a partly checked check box and any other value checked;
            // radio and push-like buttons are only checked or not.
            button->setChecked(item.itsCheck != 0);
            if (auto* box = qobject_cast<QCheckBox*>(widget))
                box->setCheckState(item.itsCheck == 2 ? Qt::PartiallyChecked : item.itsCheck ? Qt::Checked : Qt::Unchecked);
        } else if (kind == XDialogControlKind::kColourButton) {
            // Colour buttons show the item's colour as a 16 by 16 swatch icon.
            SetSwatch(static_cast<QPushButton*>(button), item.itsColour);
        }
        // Text is set only when the item has no icon or its icon cannot be found, matching Build.
        if (item.itsSpec.itsIcon == 0 || QtIcons::Find(item.itsSpec.itsIcon).isNull())
            button->setText(WithoutMnemonic(item.itsText));
    }
    --itsSyncing;
}
