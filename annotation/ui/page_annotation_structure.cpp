// The Annotation page's dependency rules (the rule view of the list, the rule edits, the rule-set
// box and the rule files), the prosodic structure it draws over the analysis pane's contours, and
// the "Valid" and "Check" buttons.
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHashFunctions>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/audio_buffer_segmentation.h"
#include "analysis/pause_classification.h"
#include "annotation/contour_pause.h"
#include "annotation/contour_validation.h"
#include "annotation/ui/page_annotation.h"
#include "annotation/ui/prosodic_structure_drawing.h"
#include "app/ui/active_panes.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/quavelon_view.h"
#include "app/ui/show_controls.h"
#include "app/ui/wave_view.h"
#include "display/screen_columns.h"
#include "platform/message_box.h"

namespace {

// Keeps the dependency rules in m_aRules and shows them as list rows; an edit writes a cell, after
// which RebuildRulesFromList reads the rows back and repaints the pane. Painting asks
// ProsodicStructureLines for the lines of each record, which are cached and computed again when a
// hash of their inputs changes. Valid relabels the contours of both records against the rules.
// Check works as a switch that adds pause markers and spacing highlights and takes them away at
// the next press. Both save the earlier contours for undo when they change them.
const QString kRuleFilter = QStringLiteral("Dependency Rule Files (*.rul) |*.rul|All Files (*.*) |*.*||");

template <class W> W* Named(W* widget, int id, const QString& tip = QString())
{
    // Id 2476 becomes the object name "IDC_2476", the form that findChild looks up elsewhere on
    // this page, so changing the pattern would break those lookups.
    widget->setObjectName(QStringLiteral("IDC_%1").arg(id));
    if (!tip.isEmpty())
        widget->setToolTip(tip);
    return widget;
}

QColor ToQColor(COLORREF c)
{
    // A COLORREF holds red in its lowest byte: 0xFF8040 gives red 64, green 128 and blue 255.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Calls back when a watched edit gains the keyboard focus.
class FocusRelay : public QObject {
public:
    // The parent owns the relay, so with the page as parent Qt deletes it together with the page
    // that its callback uses.
    FocusRelay(QObject* parent, std::function<void(QObject*)> onFocus) : QObject(parent), m_onFocus(std::move(onFocus)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_onFocus(watched);
        // False lets the edit handle the focus event itself; true would swallow it.
        return false;
    }

private:
    std::function<void(QObject*)> m_onFocus;
};

// Chains the inputs of the structure into one hash, each step seeded by the one before, so the
// order of contours and rules counts too. Colours and thickness are left out because they are
// applied only at drawing. If the computation starts to use another field, it must be added here,
// or a change of that field would leave old lines on the pane.
size_t StructureKey(const std::vector<SEGMENTITEM>& items, const std::vector<ContourScreenPoints>& points,
                    const DependencyRules& rules, const CONTOURTYPESETTINGS& types, const ContourRoles& roles,
                    const StructureGeometry& g, int record)
{
    size_t seed = qHashMulti(0, record, g.begin, g.end, g.leftMargin, g.columns, g.rightToLeft);
    for (const SEGMENTITEM& s : items)
        seed = qHashMulti(seed, s.Type, s.Start, s.StartSampleIndex, s.EndSampleIndex, s.RecordIndex);
    for (const ContourScreenPoints& p : points)
        seed = qHashMulti(seed, p.x1, p.y1, p.x2, p.y2);
    for (const DEPENDENCYITEM& r : rules)
        seed = qHashMulti(seed, r.Contour, r.Direction, r.Rank, r.Target);
    for (const QString& label : types.ContourName)
        seed = qHash(label, seed);
    for (const QString& role : roles)
        seed = qHash(role, seed);
    return seed;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Controls

void CPageAnnotation::BuildStructureControls(QBoxLayout* outer)
{
    // "Prosodic annotation" folds and unfolds the structure's switches, colours, thickness, checks
    // and rules; the profile's "Annotation"/"All" keeps the choice between runs. Folded controls
    // are hidden only, so the commands and macro steps that reach them still work.
    m_prosodicToggle =
        Named(new QPushButton(QStringLiteral("Prosodic annotation"), this), IDC_PROSODIC_TOGGLE);
    m_prosodicToggle->setCheckable(true);
    auto* panelBody = Named(new QWidget(this), IDC_PROSODIC_PANEL);
    auto* layout = new QVBoxLayout(panelBody);
    layout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_prosodicToggle);
    outer->addWidget(panelBody);
    // Serves both the click and the initial state. Setting the check from code does not emit
    // clicked, so the lambda can set its own button without being called again.
    auto fold = [this, panelBody](bool on) {
        m_bProsodicPanel = on ? 1 : 0;
        m_prosodicToggle->setChecked(on);
        m_prosodicToggle->setIcon(FoldArrowIcon(m_prosodicToggle, on));
        panelBody->setVisible(on);
    };
    connect(m_prosodicToggle, &QPushButton::clicked, this, fold);
    fold(m_bProsodicPanel != 0);
    auto* row = new QHBoxLayout;
    m_structureOutside = Named(new QCheckBox(QStringLiteral("PS"), this), IDC_STRUCTURE_OUTSIDE,
                               QStringLiteral("Display prosodic structure outside block (Control key for color selection)"));
    m_structureInside = Named(new QCheckBox(QStringLiteral("BP"), this), IDC_STRUCTURE_INSIDE,
                              QStringLiteral("Display prosodic structure inside block (Control key for color selection)"));
    m_showRules = Named(new QCheckBox(QStringLiteral("Dependency rules"), this), IDC_SHOW_RULES,
                        QStringLiteral("Show dependency rules on table"));
    auto* check = Named(new QPushButton(QStringLiteral("Check"), this), IDC_CHECK,
                        QStringLiteral("Check minimum and maximum inter-stress gaps"));
    auto* valid = Named(new QPushButton(QStringLiteral("Valid"), this), IDC_VALID,
                        QStringLiteral("Validate all contours according to selected dependency rules"));
    m_structureOutside->setChecked(m_bStructureOutside != 0);
    m_structureInside->setChecked(m_bStructureInside != 0);
    m_structureSwatches[0] = Named(new QLabel(this), IDC_STRUCTURE_OUTSIDE_COLOR,
                                   QStringLiteral("Prosodic structure outside block color"));
    m_structureSwatches[1] = Named(new QLabel(this), IDC_STRUCTURE_INSIDE_COLOR,
                                   QStringLiteral("Prosodic structure inside block color"));
    for (QLabel* swatch : m_structureSwatches) {
        swatch->setFixedSize(14, 14);
        swatch->setAutoFillBackground(true);
    }
    m_structureThickness = Named(new QSpinBox(this), IDC_STRUCTURE_THICKNESS,
                                 QStringLiteral("Select prosodic structure thickness"));
    m_structureThickness->setRange(1, 18);
    // A stored 0 shows as 1 and a stored 25 as 18. The signal is connected further down, so
    // filling the box here neither writes the member nor repaints the pane.
    m_structureThickness->setValue(std::clamp(m_nStructureWidth, 1, 18));
    // The checks with their swatches and the thickness on one row, the two commands below them, so
    // that every caption shows in the bar.
    row->addWidget(m_structureOutside);
    row->addWidget(m_structureSwatches[0]);
    row->addWidget(m_structureInside);
    row->addWidget(m_structureSwatches[1]);
    row->addWidget(m_structureThickness);
    row->addWidget(m_showRules);
    row->addStretch(1);
    // Joining the panel's layout moves the row's widgets under the panel, so folding hides them
    // with it. A findChild on the page still reaches them, because it searches the whole subtree.
    layout->addLayout(row);
    RepaintStructureSwatches();
    auto* commands = new QHBoxLayout;
    commands->addWidget(check);
    commands->addWidget(valid);
    layout->addLayout(commands);

    auto* rules = new QHBoxLayout;
    m_ruleContour = Named(new QLineEdit(this), IDC_RULE_CONTOUR, QStringLiteral("Enter contour name"));
    m_ruleRank = Named(new QLineEdit(this), IDC_RULE_RANK, QStringLiteral("Enter contour name"));
    m_ruleDirection = Named(new QPushButton(QStringLiteral("->"), this), IDC_RULE_DIRECTION,
                            QStringLiteral("Select dependency direction"));
    m_ruleDirection->setCheckable(true);
    m_ruleTarget = Named(new QLineEdit(this), IDC_RULE_TARGET, QStringLiteral("Selected contour name"));
    m_loadRules = Named(new QPushButton(QStringLiteral("Load"), this), IDC_LOAD_RULES,
                        QStringLiteral("Load dependency rules"));
    m_saveRules = Named(new QPushButton(QStringLiteral("Save"), this), IDC_SAVE_RULES,
                        QStringLiteral("Save dependency rules"));
    // The same limit is applied again in OnRuleEditChanged before a text goes into the list.
    for (QLineEdit* e : {m_ruleContour, m_ruleRank, m_ruleTarget})
        e->setMaxLength(kRuleTextLength);
    m_ruleRank->setMaximumWidth(40);
    m_ruleDirection->setMaximumWidth(40);
    for (QWidget* w : {static_cast<QWidget*>(m_ruleContour), static_cast<QWidget*>(m_ruleRank),
                       static_cast<QWidget*>(m_ruleDirection), static_cast<QWidget*>(m_ruleTarget),
                       static_cast<QWidget*>(m_loadRules), static_cast<QWidget*>(m_saveRules)})
        rules->addWidget(w);
    layout->addLayout(rules);
    ShowRuleControls(0);

    // The clicked signal reports only the user's clicks, so code that sets a box does not run
    // these handlers. The numbers 0 and 1 stand for outside and inside, as they do in
    // PaintProsodicStructure.
    connect(m_structureOutside, &QCheckBox::clicked, this, [this](bool on) { OnStructureBox(0, on); });
    connect(m_structureInside, &QCheckBox::clicked, this, [this](bool on) { OnStructureBox(1, on); });
    connect(m_structureThickness, &QSpinBox::valueChanged, this, [this](int v) {
        m_nStructureWidth = v;
        if (CQuavelonView* view = GetActiveAnalysisView())
            view->update();
    });
    connect(m_showRules, &QCheckBox::clicked, this, [this](bool on) { OnShowRules(on); });
    // The Ctrl key is read at the moment of the click, since the signal itself does not carry it.
    connect(check, &QPushButton::clicked, this,
            [this] { OnCheck(QApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(valid, &QPushButton::clicked, this,
            [this] { OnValid(QApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(m_ruleDirection, &QPushButton::clicked, this, [this](bool on) { OnRuleDirection(on); });
    connect(m_loadRules, &QPushButton::clicked, this, [this] { OnLoadRules(); });
    connect(m_saveRules, &QPushButton::clicked, this, [this] { OnSaveRules(); });
    // The textEdited signal fires for typing and not for setText, so filling the edits from a row
    // does not arrive here as a change by the user.
    connect(m_ruleContour, &QLineEdit::textEdited, this,
            [this](const QString& t) { OnRuleEditChanged(IDC_RULE_CONTOUR, t); });
    connect(m_ruleRank, &QLineEdit::textEdited, this, [this](const QString& t) { OnRuleEditChanged(IDC_RULE_RANK, t); });
    connect(m_ruleTarget, &QLineEdit::textEdited, this,
            [this](const QString& t) { OnRuleEditChanged(IDC_RULE_TARGET, t); });
    auto* relay = new FocusRelay(this, [this](QObject* w) {
        // The last branch needs no test of its own: the filter is installed on these three edits
        // only, so what is neither contour nor rank is the target.
        OnRuleEditFocus(w == m_ruleContour ? IDC_RULE_CONTOUR : w == m_ruleRank ? IDC_RULE_RANK : IDC_RULE_TARGET);
    });
    for (QLineEdit* e : {m_ruleContour, m_ruleRank, m_ruleTarget})
        e->installEventFilter(relay);
}

void CPageAnnotation::ShowRuleControls(int show)
{
    // The edits and the direction button vanish, while Load and Save stay in place and are only
    // disabled. The null tests allow a call before the controls have been built.
    for (QWidget* w : {static_cast<QWidget*>(m_ruleContour), static_cast<QWidget*>(m_ruleRank),
                       static_cast<QWidget*>(m_ruleTarget), static_cast<QWidget*>(m_ruleDirection)})
        if (w)
            w->setVisible(show != 0);
    if (m_loadRules)
        m_loadRules->setEnabled(show != 0);
    if (m_saveRules)
        m_saveRules->setEnabled(show != 0);
}

// ---------------------------------------------------------------------------------------------
// Rules

void CPageAnnotation::LoadDefaultRules(int set)
{
    // The leading :: calls the free function; the plain name would find this method again. The
    // user's rules, roles and labels go in so that the set can be built from them.
    m_aRules = ::LoadDefaultRules(set, m_aUserRules, m_roles, m_contourTypes);
    if (m_bShowRules) {
        // ShowRulesInList shows these controls again through SetupRuleColumns, so they are hidden
        // only while the list is refilled.
        ShowRuleControls(0);
        ShowRulesInList();
    }
}

// Returns 1 when the ranks raise no warning and 0 after one has been shown.
int CPageAnnotation::CheckRuleRanks()
{
    const QString warning = FindRankWarning(m_aRules);
    if (warning.isEmpty())
        return 1;
    // Stored before the box opens: a pane painted behind the open box calls ScheduleRankCheck
    // again, and the matching text keeps it from posting a second box.
    m_strWarnedRules = BuildRuleFileText(m_aRules);
    qv::QvMessageBox(warning, qv::MB_OK | qv::MB_ICONWARNING);
    return 0;
}

void CPageAnnotation::ScheduleRankCheck()
{
    // Paints call this often, so it posts nothing while a check is waiting, when the ranks raise
    // no warning, or when this exact rule set has already been warned about.
    if (m_bRankCheckPending || FindRankWarning(m_aRules).isEmpty() || BuildRuleFileText(m_aRules) == m_strWarnedRules)
        return;
    m_bRankCheckPending = true;
    // Never inside a paint: the box would make the pane paint again and again.
    QTimer::singleShot(0, this, [this] {
        m_bRankCheckPending = false;
        // The rules are compared again because they may have changed, or been warned about,
        // between the posting and this call.
        if (BuildRuleFileText(m_aRules) != m_strWarnedRules)
            CheckRuleRanks();
    });
}

void CPageAnnotation::SetupRuleColumns()
{
    if (!m_list)
        return;
    // Clearing deletes the cells and the headers but keeps the table's size, so the rows, columns
    // and labels are set again afterwards.
    m_list->clear();
    m_list->setRowCount(0);
    m_list->setColumnCount(COLUMN_COUNT);
    m_list->setHorizontalHeaderLabels({QStringLiteral("Contour"), QStringLiteral("Rank"), QStringLiteral("Direction"),
                                       QStringLiteral("Contour"), QString(), QString(), QString(), QString(),
                                       QStringLiteral("Reserved"), QStringLiteral("Color"), QStringLiteral("Reserved")});
    // The roles are taken from the current labels each time the rule view is set up, so renamed
    // contour types carry over.
    m_roles = RolesFromLabels(m_contourTypes);
    ShowRuleControls(1);
}

void CPageAnnotation::InsertRuleRow(int row, const DEPENDENCYITEM& rule)
{
    if (!m_list)
        return;
    // The table grows when a row lies past its end; filling a row that exists replaces its cells,
    // and the table deletes the old ones.
    if (row >= m_list->rowCount())
        m_list->setRowCount(row + 1);
    const QStringList texts = RuleRowTexts(rule);
    const COLORREF pastel = PastelColor(rule.Color);
    for (int c = 0; c < texts.size(); ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        item->setTextAlignment(Qt::AlignCenter);
        item->setBackground(ToQColor(pastel));
        m_list->setItem(row, c, item);
    }
    // The column holds the pastel colour as a decimal number. RebuildRulesFromList reads columns 0
    // to 3 only, so neither this cell nor the next feeds back into the rules.
    m_list->setItem(row, 9, new QTableWidgetItem(QString::number(pastel)));
    m_list->setItem(row, 10, new QTableWidgetItem(QStringLiteral("0")));
}

void CPageAnnotation::ShowRulesInList()
{
    // The sorted order is stored back, so that right after the refill row 0 shows rule 0, row 1
    // shows rule 1, and so on.
    m_aRules = SortRulesByRank(m_aRules);
    SetupRuleColumns();
    int row = 0;
    for (const DEPENDENCYITEM& r : m_aRules)
        InsertRuleRow(row++, r);
    // Blank rows fill the table up to kRuleListRows, giving the user places to click and enter new
    // rules. Rules beyond that number still get their rows from the loop above.
    for (; row < kRuleListRows; ++row)
        InsertRuleRow(row, DEPENDENCYITEM{});
    m_bShowRules = 1;
    if (m_showRules)
        m_showRules->setChecked(true);
}

void CPageAnnotation::RebuildRulesFromList()
{
    // While the list shows contours, its rows must not be read as rules, or they would overwrite
    // m_aRules.
    if (!m_list || !m_bShowRules)
        return;
    std::vector<QStringList> rows;
    for (int r = 0; r < m_list->rowCount(); ++r) {
        QStringList texts;
        // A missing cell counts as empty text, so each row hands over exactly four texts and the
        // column positions hold.
        for (int c = 0; c < 4; ++c)
            texts << (m_list->item(r, c) ? m_list->item(r, c)->text() : QString());
        rows.push_back(texts);
    }
    m_aRules = RebuildRulesFromRows(rows, m_contourTypes);
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->update();
}

void CPageAnnotation::OnShowRules(bool on)
{
    if (on) {
        SetupRuleColumns();
        ShowRulesInList();
    } else {
        ShowRuleControls(0);
        ShowContoursInList();
    }
}

void CPageAnnotation::OnSelectRuleLanguage(int index)
{
    // A combo box reports -1 when it has no current entry; the rules then stay as they are.
    if (index < 0)
        return;
    m_nStructureLanguage = index;
    LoadDefaultRules(m_nStructureLanguage);
    SetupRuleColumns();
    ShowRulesInList();
    ScheduleRankCheck();
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
}

void CPageAnnotation::OnClickRuleRow(int row)
{
    if (!m_list || row < 0 || row >= m_list->rowCount())
        return;
    m_nSelectedRuleRow = row;
    auto text = [this, row](int c) { return m_list->item(row, c) ? m_list->item(row, c)->text() : QString(); };
    // The flag makes OnRuleEditChanged return at once, so showing a row in the edits cannot write
    // it back into the list.
    m_bLoading = true;
    m_ruleContour->setText(text(0));
    m_ruleRank->setText(text(1));
    // A row without a direction shows "->" on the button, while its cell stays empty until the
    // button is pressed.
    m_ruleDirection->setText(text(2).isEmpty() ? QStringLiteral("->") : text(2));
    m_ruleTarget->setText(text(3));
    m_bLoading = false;
}

void CPageAnnotation::OnRuleEditFocus(int id)
{
    // Entering the contour or target edit is itself a change: the current label replaces the text
    // of that cell in the selected row. The rank edit takes no label, so focus there only reads
    // the rows back.
    if (id != IDC_RULE_RANK) {
        if (m_nSelectedRuleRow < 0 || !m_list || m_nSelectedRuleRow >= m_list->rowCount())
            return;
        // The label of the type button pressed last goes into the rule.
        QLineEdit* edit = id == IDC_RULE_CONTOUR ? m_ruleContour : m_ruleTarget;
        m_bLoading = true;
        edit->setText(m_strCurrentLabel);
        m_bLoading = false;
        m_list->setItem(m_nSelectedRuleRow, id == IDC_RULE_CONTOUR ? 0 : 3, new QTableWidgetItem(m_strCurrentLabel));
    }
    RebuildRulesFromList();
}

void CPageAnnotation::OnRuleEditChanged(int id, const QString& text)
{
    // Besides the loading flag, the row is checked against the present row count, since the list
    // may have been refilled with fewer rows after the click.
    if (m_bLoading || m_nSelectedRuleRow < 0 || !m_list || m_nSelectedRuleRow >= m_list->rowCount())
        return;
    // Only the first line counts, cut to the maximum length: "C1" followed by a line break and
    // "C2" gives "C1".
    const QString line = text.section(u'\n', 0, 0).left(kRuleTextLength);
    // Column 2 is left out because the direction button writes it.
    const int column = id == IDC_RULE_CONTOUR ? 0 : id == IDC_RULE_RANK ? 1 : 3;
    m_list->setItem(m_nSelectedRuleRow, column, new QTableWidgetItem(line));
    RebuildRulesFromList();
}

void CPageAnnotation::OnRuleDirection(bool checked)
{
    m_bRuleDirection = checked ? 1 : 0;
    const QString caption = checked ? QStringLiteral("<-") : QStringLiteral("->");
    m_ruleDirection->setText(caption);
    // With no row selected only the caption and the flag change; no cell is written.
    if (m_nSelectedRuleRow >= 0 && m_list && m_nSelectedRuleRow < m_list->rowCount())
        m_list->setItem(m_nSelectedRuleRow, 2, new QTableWidgetItem(caption));
    RebuildRulesFromList();
}

void CPageAnnotation::OnLoadRules()
{
    DocFileDialogRequest request;
    request.defaultExtension = QStringLiteral("rul");
    request.filter = kRuleFilter;
    const QString path = CQuavelonDoc::AskFileName(request);
    // Cancelling the dialog leaves the rules alone and just shows the present ones in the list.
    if (path.isEmpty()) {
        SetupRuleColumns();
        ShowRulesInList();
        return;
    }
    DependencyRules rules;
    QString error;
    // The file is read into a local set, so a failed load leaves the rules, the list and the
    // language choice as they were.
    if (!LoadRuleFile(path, m_contourTypes, rules, error)) {
        qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
        return;
    }
    m_aRules = std::move(rules);
    ShowRulesInList();
    // Copied after ShowRulesInList has sorted the rules by rank, so the kept user set has the same
    // order as the list. LoadDefaultRules receives this copy when a set is loaded later.
    m_aUserRules = m_aRules;
    m_nStructureLanguage = RULES_USER;
    m_strRuleSetName = RuleSetNameFromPath(path);
    if (m_language) {
        m_language->setItemText(0, m_strRuleSetName);
        m_language->setCurrentIndex(0);
    }
    ScheduleRankCheck();
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->RefreshPane();
}

void CPageAnnotation::OnSaveRules()
{
    DocFileDialogRequest request;
    request.save = true;
    request.defaultExtension = QStringLiteral("rul");
    request.initialName = m_strRuleSetName + QStringLiteral(".rul");
    request.filter = kRuleFilter;
    const QString path = CQuavelonDoc::AskFileName(request);
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveRuleFile(path, m_aRules, error))
        qv::QvMessageBox(error, qv::MB_OK | qv::MB_ICONWARNING);
}

// ---------------------------------------------------------------------------------------------
// The structure over the analysis pane

const std::vector<StructureLine>& CPageAnnotation::ProsodicStructureLines(CQuavelonView& view, int record)
{
    // The function returns a reference, so the empty result needs an object that outlives the
    // call.
    static const std::vector<StructureLine> kNone;
    // Each of the two records has its own cache, so drawing outside and inside in the same paint
    // does not make them displace each other's lines.
    StructureCache& cache = m_structureCache[size_t(record & 1)];
    CQuavelonDoc* doc = view.GetDocument();
    if (!doc || doc->m_audio.m_contours.empty())
        return kNone;
    // A paint that finds no rules loads the default set for the current language, so an emptied
    // rule set is filled again here.
    if (m_aRules.empty())
        m_aRules = ::LoadDefaultRules(m_nStructureLanguage, m_aUserRules, m_roles, m_contourTypes);
    ScheduleRankCheck();
    const std::vector<SEGMENTITEM>& items = doc->m_audio.m_contours;
    // The points are measured on each call because they are part of the key; a cache hit saves
    // only the structure computation.
    std::vector<ContourScreenPoints> points = MeasureContours(view);
    const PaneGeometry& pg = view.Geometry();
    StructureGeometry g;
    view.GetDisplayRange(g.begin, g.end);
    g.leftMargin = pg.LeftMargin;
    // The scroll offset comes off at both sides: a curve 1000 wide with an offset of 20 leaves 960
    // columns.
    g.columns = pg.CurveWidth - 2 * pg.ScrollOffset;
    g.rightToLeft = pg.RightToLeft != 0;
    // The pane places mirrored contours already; the structure mirrors from left-to-right places.
    if (g.rightToLeft)
        for (ContourScreenPoints& p : points) {
            // With a margin of 50 and 800 columns, x = 150 becomes 2 * 50 + 800 - 150 = 750. Both
            // places lie 100 from their own end of the range 50 to 850.
            p.x1 = 2 * g.leftMargin + g.columns - p.x1;
            p.x2 = 2 * g.leftMargin + g.columns - p.x2;
        }
    const size_t key = StructureKey(items, points, m_aRules, m_contourTypes, m_roles, g, record);
    if (!cache.valid || cache.key != key) {
        cache.lines = ComputeProsodicStructure(items, points, m_aRules, m_contourTypes, m_roles, record, g);
        cache.key = key;
        cache.valid = true;
    }
    // The reference stays good until a later call for the same record computes the lines again, so
    // callers use it at once and do not keep it.
    return cache.lines;
}

void CPageAnnotation::RepaintStructureSwatches()
{
    const COLORREF colours[2] = {m_crStructureOutside, m_crStructureInside};
    for (size_t k = 0; k < 2; ++k) {
        if (!m_structureSwatches[k])
            continue;
        QPalette p = m_structureSwatches[k]->palette();
        // The swatches fill their own background, which is why setting the palette's Window colour
        // is enough to show the chosen colour.
        p.setColor(QPalette::Window, ToQColor(colours[k]));
        m_structureSwatches[k]->setPalette(p);
        m_structureSwatches[k]->update();
    }
}

void CPageAnnotation::OnStructureBox(int inside, bool on)
{
    QCheckBox* box = inside ? m_structureInside : m_structureOutside;
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        // Ctrl chooses the colour; the box keeps the state it had before the click.
        COLORREF& colour = inside ? m_crStructureInside : m_crStructureOutside;
        // Cancelling the colour dialog gives no value, and the colour stays as it was.
        if (const std::optional<COLORREF> chosen = ChooseColor(colour))
            colour = *chosen;
        RepaintStructureSwatches();
        const QSignalBlocker block(box);
        box->setChecked(!on);
    } else {
        (inside ? m_bStructureInside : m_bStructureOutside) = on ? 1 : 0;
    }
    if (CQuavelonView* view = GetActiveAnalysisView())
        view->update();
}

void CPageAnnotation::PaintProsodicStructure(CQuavelonView& view, QPainter& painter)
{
    const PaneGeometry& g = view.Geometry();
    // The width and height are kept from going negative: a client width of 40 with a margin of 60
    // gives 0 and not -20.
    const QRect curveArea(g.LeftMargin, g.CurveTop(), std::max(0, g.ClientWidth - g.LeftMargin),
                          std::max(0, g.CurveBottom() - g.CurveTop()));
    // Record 0 is drawn outside and record 1 inside. The lines of a record whose box is off are
    // not computed at all.
    if (m_bStructureOutside)
        DrawProsodicStructure(painter, ProsodicStructureLines(view, 0), m_crStructureOutside,
                              m_nStructureWidth, curveArea);
    if (m_bStructureInside)
        DrawProsodicStructure(painter, ProsodicStructureLines(view, 1), m_crStructureInside,
                              m_nStructureWidth, curveArea);
}

// ---------------------------------------------------------------------------------------------
// Valid and Check

void CPageAnnotation::OnValid(bool ctrl)
{
    // With Ctrl the button only sets the labels and the default colours through the two calls
    // below; no contour is validated.
    if (ctrl) {
        SetContourLabels();
        SetDefaultContourColors();
        return;
    }
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    if (!doc)
        return;
    std::vector<SEGMENTITEM>& items = doc->m_audio.m_contours;
    // The copy is taken before the current labels are applied, so undo takes back that relabelling
    // together with the validation.
    const std::vector<SEGMENTITEM> before = items;
    ApplyCurrentLabels(items, m_contourTypes);
    ValidateRecord(0);
    ValidateRecord(1);
    // One undo step for the whole validation.
    if (items != before)
        doc->m_audio.m_contourUndo = before;
    ContoursChanged(doc, GetActiveAnalysisView());
}

void CPageAnnotation::ValidateRecord(int record)
{
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CWaveView* layers = GetActiveLayerView();
    // The layer pane supplies the selection and the pause threshold, so without it the record is
    // left unvalidated.
    if (!doc || !layers)
        return;
    CAudioBuffer& audio = doc->m_audio;
    ValidationContext c;
    c.types = &m_contourTypes;
    c.roles = m_roles;
    c.euhDurationMs = m_nEuhDuration;
    c.structureLanguage = m_nStructureLanguage;
    c.rate = Rate();
    // A negative nominal rate is raised to 0 before the conversion, which would otherwise turn it
    // into a huge unsigned number.
    c.nominalRate = uint32_t(std::max(0, doc->m_nNominalRate));
    c.selectionStart = layers->m_nSelectionBegin;
    c.selectionEnd = layers->m_nSelectionEnd;
    audio.GetViewSelection(c.blockBegin, c.blockEnd);
    const int K = GlissandoConstant();
    const uint32_t rate = c.rate;
    // The rate and the constant are captured by value, so the callback does not depend on the
    // page.
    c.glissando = [rate, K](const SEGMENTITEM& item) { return ComputeGlissando(item, rate, K); };
    const uint32_t N = c.nominalRate;
    // The same pause search as the classifier's: a quiet window of N / 20 samples within N / 4 after
    // the end, at the layer pane's block threshold (the label editor's slider); 0 (no pause) when
    // there is none.
    const unsigned threshold = layers->m_nBlockThreshold;
    c.pauseAfter = [&audio, N, threshold](uint32_t end) {
        // At a nominal rate of 16000 this looks for 800 quiet samples (50 ms) within 4000 samples
        // (250 ms) after the contour's end.
        return QuietWindowAfter(audio, end, N / 4, N / 20, threshold);
    };
    ::ValidateRecord(audio.m_contours, record, c);
}

void CPageAnnotation::OnCheck(bool ctrl)
{
    // With Ctrl the check table is written first; the check below then runs as usual.
    if (ctrl)
        ExportCheckTable();
    CQuavelonDoc* doc = GetActiveQuavelonDoc();
    CQuavelonView* view = GetActiveAnalysisView();
    IMarkerPageLink* marker = Link<IMarkerPageLink>();
    // Both the marks and their removal must be reported to the marker page, so without its link
    // the check does nothing.
    if (!doc || !marker)
        return;
    CAudioBuffer& audio = doc->m_audio;
    std::vector<SEGMENTITEM>& items = audio.m_contours;
    // The button works as a switch: while the marks are shown, a press takes them away and returns
    // before any new check is made.
    if (m_bCheckShown) {
        // Only the check's own marks go: the user's hesitation contours and highlights stay.
        std::erase_if(audio.m_highlights, IsSpacingHighlight);
        marker->HighlightsLoaded();
        const std::vector<SEGMENTITEM> before = items;
        // The copy becomes the undo step only if a marker was really removed; otherwise the
        // earlier undo step survives.
        if (RemovePauseMarkers(items) > 0)
            audio.m_contourUndo = before;
        m_bCheckShown = 0;
        if (m_bShowRules)
            ShowRulesInList();
        else
            ShowContoursInList();
        doc->SetModifiedFlag();
        if (view)
            view->RefreshPane();
        return;
    }
    const uint32_t rate = Rate();
    // One frame of 20 ms in samples: 320 at a rate of 16000. A rate below 50 rounds down to 0, and
    // the test below then skips the classification.
    const uint32_t step = rate * 20 / 1000;
    CAudioBufferColumnAnalysis analysis(audio);
    // The classifier works on a copy, so the pause data stored with the sound keeps its state.
    CPauseData pauses = audio.m_segmentation.pauses;
    std::vector<int> frameTypes;
    if (analysis.HasSound() && step > 0) {
        // The sample count is capped at INT32_MAX because it is passed as an int; a larger count
        // would not fit.
        ClassifyFrames(pauses, audio, 20, 0, int(std::min<uint32_t>(analysis.SampleFrames(), INT32_MAX)));
        frameTypes.assign(pauses.frameTypes.begin(), pauses.frameTypes.end());
    }
    const std::vector<SEGMENTITEM> before = items;
    for (uint32_t p : PauseMarkerPositions(frameTypes, step))
        items.push_back(MakePauseMarker(p, m_bSpectroIntensity));
    // Compared before the sort, so that only added markers make an undo step and a mere change of
    // order does not.
    if (items != before)
        audio.m_contourUndo = before;
    // The markers were appended at the end, so the sort puts them in time order before the spacing
    // is checked.
    SortContoursByStart(items);
    const SpacingCheck spacing = CheckStressSpacing(items, rate, m_nMinSyllableSpacing, m_nMaxSyllableSpacing);
    audio.m_highlights.insert(audio.m_highlights.end(), spacing.highlights.begin(), spacing.highlights.end());
    // The new highlights stand behind the old ones, and the stable sort keeps that order when two
    // start at the same sample. The starts are compared as unsigned numbers.
    std::stable_sort(audio.m_highlights.begin(), audio.m_highlights.end(), [](const HIGHLIGHT& a, const HIGHLIGHT& b) {
        return uint32_t(a.StartIndex) < uint32_t(b.StartIndex);
    });
    // The last gap that is too long: the pane's selection starts where that stretch begins.
    if (view && spacing.maxSelectionStart >= 0) {
        const PaneGeometry& g = view->Geometry();
        // The start is held in 64 bits, so it is capped before it goes into the 32-bit selection.
        view->m_nSelectionBegin = uint32_t(std::min<int64_t>(spacing.maxSelectionStart, UINT32_MAX));
        view->m_rcSelection =
            QRect(QPoint(0, g.CurveTop()), QPoint(10, std::max(g.CurveTop(), g.CurveBottom())));
    }
    marker->HighlightsLoaded();
    // Set once the marks are in place, so that the next press of the button removes them.
    m_bCheckShown = 1;
    // The list is filled again in the view it is showing, since the contours have been sorted and
    // markers may have been added.
    if (m_bShowRules)
        ShowRulesInList();
    else
        ShowContoursInList();
    doc->SetModifiedFlag();
    if (view)
        view->RefreshPane();
}
