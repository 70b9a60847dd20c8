/*
 * Builds the ADC analysis window and runs its captures. The selectors write settings into st and
 * the program's Globals. The capture buttons lock the menus and selectors, then hand a request and
 * a set of hooks to the capture loop. When the loop returns, the buttons show the figures and
 * redraw the value grid. The grid is a QTableView over a ValueGridModel that reads st.MemoryF. Its
 * columns widen as values arrive: new values are measured between polls, and the whole grid is
 * measured again when a capture ends. Every handler and event goes through GuardedSlot or
 * GuardedEvent.
 */
#include "adc_analysis/analysis_window.h"

#include "common/handler_guard.h"
#include "common/scope_exit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <vector>
#include <qcustomplot.h>

#include "adc_analysis/block_averaging.h"
#include "adc_analysis/capture_files.h"
#include "adc_analysis/capture_loop.h"
#include "adc_analysis/ekg_detector.h"
#include "adc_analysis/switch_channel_test.h"
#include "adc_analysis/value_grid_model.h"
#include "common/figure_text.h"
#include "kit/bench.h"
#include "kit/segment_display.h"
#include "link/mx_up.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace {

// How often the value grid shows a running capture's new values: about as often as
// the link timer redraws the live chart.
constexpr int64_t GridRefreshUs = 250'000;

template <typename W>
W* Named(W* w, const char* name) {
  // Returns w, so that creating and naming a widget fit in one expression.
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
  return Named(new QLabel(text, parent), name);
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text) {
  return Named(new QLineEdit(text, parent), name);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QPushButton(caption, parent), name);
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, bool checked = false) {
  auto* c = Named(new QCheckBox(caption, parent), name);
  c->setChecked(checked);
  return c;
}

// A drop-down; `editable` ones also take typed text.
QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items, int index, bool editable) {
  auto* c = Named(new QComboBox(parent), name);
  c->setEditable(editable);
  if (editable) {
    // NoInsert keeps typed text out of the item list, so ItemIndex sees such a text as -1 rather
    // than as a new item.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);  // a typed text stays as typed
  }
  c->addItems(items);
  // Set after addItems: on an empty combo the index would fall outside the items.
  c->setCurrentIndex(index);
  return c;
}

// The item a selector stands on: -1 when its text (typed) is none of the items.
int ItemIndex(const QComboBox* c) {
  const QString text = c->currentText();
  const int i = c->currentIndex();
  // An editable combo can keep its index on an item while its edit shows a different text, and the
  // text decides. For example, NPointIndex standing on "64" with "100" typed gives findText -1, so
  // NPointsForIndex returns 16.
  if (i >= 0 && c->itemText(i) == text) return i;
  return c->findText(text, Qt::MatchExactly);
}

// A figure: copied, never typed into.
QLineEdit* MakeFigureEdit(QWidget* parent, const char* name) {
  QLineEdit* e = MakeEdit(parent, name, QString());
  e->setReadOnly(true);
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Wide enough for an eight-digit signed figure with two decimals, plus padding for the frame.
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance("-00000000.00") + 14);
  return e;
}

// The figures the window shows, a column each in this order: the column's head and
// the edits of the ADC (ADI in I/Q mode) row and of the ADQ row.
struct ShownFigure {
  // Member pointers let the one table drive the creation, layout, clearing and filling of both
  // rows of edits.
  Figure figure;
  const char* headName;
  const char* head;
  const char* editName;
  const char* adqEditName;
  QLineEdit* TAnxADC::*edit;
  QLineEdit* TAnxADC::*adqEdit;
};
// The array order fixes the column order in LayOut, starting at column 1, and which figure each
// edit receives in ShowFigures.
constexpr ShownFigure kShownFigures[] = {
    {Figure::Enob, "LabelENOB", "ENOB", "TXENOB", "TXENOB_ADQ", &TAnxADC::TXENOB, &TAnxADC::TXENOB_ADQ},
    {Figure::NoiseFree, "LabelNFree", "Noise Free", "TXNFREE", "TXNFREE_ADQ", &TAnxADC::TXNFREE,
     &TAnxADC::TXNFREE_ADQ},
    {Figure::Average, "LabelAverage", "Average", "TXOffset", "TXOffset_ADQ", &TAnxADC::TXOffset,
     &TAnxADC::TXOffset_ADQ},
    {Figure::VppNv, "LabelVpp", "Vp-p Noise", "TXVPP", "TXVPP_ADQ", &TAnxADC::TXVPP, &TAnxADC::TXVPP_ADQ},
    {Figure::RmsNv, "LabelNrms", "RMS Noise", "TXNrms", "TXNrms_ADQ", &TAnxADC::TXNrms, &TAnxADC::TXNrms_ADQ},
};

void SetBold(QWidget* w) {
  QFont f = w->font();
  f.setBold(true);
  w->setFont(f);
}

// A caption above its control.
QVBoxLayout* Captioned(QLabel* caption, QWidget* control, QWidget* unit = nullptr) {
  // The returned layout has no parent; the layout it is added to takes ownership.
  auto* box = new QVBoxLayout;
  box->setSpacing(2);
  box->addWidget(caption);
  if (unit) {
    auto* row = new QHBoxLayout;
    row->setSpacing(3);
    row->addWidget(control);
    row->addWidget(unit);
    box->addLayout(row);
  } else {
    box->addWidget(control);
  }
  return box;
}

}  // namespace

// The order of calls matters. CreateControls puts edits into gbECG and connects ChangeADI and
// cbEKG, so it follows CreateChipDefinitionControls. LayOut places Chart1, so it follows
// CreateChart.
TAnxADC::TAnxADC(Bench& program, QWidget* parent)
    : TPanelForm(program, "AnxADC", QString::fromUtf8("Analyse ADC"), parent), st(program.G) {
  setMinimumSize(714, 277);
  CreateChipDefinitionControls();
  CreateControls();
  CreateHiddenTools();
  CreateChart();
  LayOut();
  // Starts at the 1000 by 580 of sizeHint.
  resize(sizeHint());
}

TAnxADC::~TAnxADC() = default;

// Fits the main window's area; sixteen columns of six-digit values need no scrolling.
QSize TAnxADC::sizeHint() const { return QSize(1000, 580); }

void TAnxADC::CreateControls() {
  Panel1 = Named(new QFrame(this), "Panel1");
  QWidget* p = Panel1;

  // Items 32..131072 are exactly what NPointsForIndex gives for indexes 0..12. The default index 1
  // (64) matches the NPoints that FormCreate sets.
  NPointIndex = MakeCombo(p, "NPointIndex",
                          {"32", "64", "128", "256", "512", "1024", "2048", "4096", "8192", "16384", "32768",
                           "65536", "131072"},
                          1, true);
  QStringList bits;
  for (int b = 8; b <= 23; ++b) bits << QString::number(b);
  // Items 8..23 match ScaleBitsForIndex(index) = index + 8. Index 15 is "23", the default of
  // st.ScaleBits.
  TXScale = MakeCombo(p, "TXScale", bits, 15, true);
  EREFV = MakeEdit(p, "EREFV", "2.4");
  EREFV->setMaximumWidth(70);
  NPointIndex->setMinimumWidth(NPointIndex->fontMetrics().horizontalAdvance("131072") + 40);
  // Item i is AveragingBlock(i) = 1 << i, so index 0 means no averaging.
  CMAVR = MakeCombo(p, "CMAVR", {"1", "2", "4", "8", "16", "32"}, 0, true);

  CatchADC = MakeButton(p, "CatchADC", "Catch ADC");
  SetBold(CatchADC);
  SaveData = MakeButton(p, "SaveData", "Save to CSV");
  ShowChart = MakeButton(p, "ShowChart", "Chang to Chart");
  for (QPushButton* b : {CatchADC, SaveData, ShowChart})
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance("Chang to vaule") + 28);
  updateChart = MakeCheck(p, "updateChart", "Update Chart");

  GroupBox2 = Named(new QGroupBox("Chart display", p), "GroupBox2");
  rdADC = Named(new QRadioButton("ADC", GroupBox2), "rdADC");
  rbEKG = Named(new QRadioButton("EKG", GroupBox2), "rbEKG");
  rbADC_EKG = Named(new QRadioButton("ADC+EKG", GroupBox2), "rbADC_EKG");
  rdADC->setChecked(true);
  auto* radios = new QVBoxLayout(GroupBox2);
  for (QRadioButton* r : {rdADC, rbEKG, rbADC_EKG}) radios->addWidget(r);
  // Hidden until cbEKGClick shows it for an EKG capture.
  GroupBox2->hide();

  // The ECG group comes with the chip definition's controls; its edits go in here.
  edtFactor = MakeEdit(gbECG, "edtFactor", "480");
  edtAverCoef = MakeEdit(gbECG, "edtAverCoef", "96.875");
  edtTHR = MakeEdit(gbECG, "edtTHR", "90000");
  auto* ecg = new QFormLayout(gbECG);
  ecg->addRow(MakeLabel(gbECG, "labFactor", QString::fromUtf8("取樣速度(SPS) :")), edtFactor);
  ecg->addRow(MakeLabel(gbECG, "labAverCoef", QString::fromUtf8("平均係數(0-99) :")), edtAverCoef);
  ecg->addRow(MakeLabel(gbECG, "labTHR", QString::fromUtf8("心率閥值 :")), edtTHR);
  for (QLineEdit* e : {edtFactor, edtAverCoef, edtTHR}) e->setMaximumWidth(90);

  labHeartRate = MakeLabel(p, "labHeartRate", "Heart Rate:");
  labHR = MakeLabel(p, "labHR", "HR :");
  labSDDN = MakeLabel(p, "labSDDN", "SDDN :");
  labNN50 = MakeLabel(p, "labNN50", "NN50 :");
  labPNN50 = MakeLabel(p, "labPNN50", "PNN50 :");
  // CatchACDCOM shows these labels only for an EKG capture.
  for (QLabel* l : {labHeartRate, labHR, labSDDN, labNN50, labPNN50}) l->hide();

  Label17 = MakeLabel(p, "Label17", "ADC");
  Label18 = MakeLabel(p, "Label18", "ADQ");
  for (QLabel* l : {labHeartRate, Label17, Label18}) SetBold(l);
  for (const ShownFigure& f : kShownFigures) this->*f.edit = MakeFigureEdit(p, f.editName);
  for (const ShownFigure& f : kShownFigures) this->*f.adqEdit = MakeFigureEdit(p, f.adqEditName);
  // The ADQ row starts hidden; ApplyModeLayout shows it in I/Q mode.
  ShowAdqRow(false);

  MemoryF = Named(new QTableView(p), "MemoryF");
  // The model reads st.MemoryF directly, so st has to be built first. The initializer list does
  // this before the body runs.
  gridModel_ = std::make_unique<ValueGridModel>(st.MemoryF);
  MemoryF->setModel(gridModel_.get());
  MemoryF->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MemoryF->setSelectionMode(QAbstractItemView::ContiguousSelection);
  MemoryF->setWordWrap(false);
  MemoryF->setTextElideMode(Qt::ElideRight);
  MemoryF->setAlternatingRowColors(true);
  QHeaderView* rows = MemoryF->verticalHeader();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  // Fixed rows one line high plus 6 px keep every row the same height, whatever the cells hold.
  rows->setDefaultSectionSize(MemoryF->fontMetrics().height() + 6);
  rows->setDefaultAlignment(Qt::AlignCenter);
  MemoryF->horizontalHeader()->setMinimumSectionSize(20);
  MemoryF->horizontalHeader()->setHighlightSections(false);
  rows->setHighlightSections(false);
  // Row 0 and column 0 hold the labels, which the headers show.
  auto hideLabelCells = [this] {
    MemoryF->setRowHidden(0, true);
    MemoryF->setColumnHidden(0, true);
  };
  hideLabelCells();
  // Hiding runs again after each model reset, so the label row and column stay hidden whatever the
  // reset does to the headers.
  connect(gridModel_.get(), &QAbstractItemModel::modelReset, this, GuardedSlot(P, hideLabelCells));
  // Through eventFilter, a resize of the viewport refits the column widths.
  MemoryF->viewport()->installEventFilter(this);

  // Handlers: the selectors answer the user's choice or typing; the boxes any change.
  auto onChoice = [this](QComboBox* c, void (TAnxADC::*handler)()) {
    // activated fires only on the user's choice, and textEdited only on typing. Calls such as
    // setCurrentIndex from code therefore never run these handlers. lineEdit() exists here because
    // all three selectors are editable.
    connect(c, &QComboBox::activated, this, GuardedSlot(P, this, handler));
    connect(c->lineEdit(), &QLineEdit::textEdited, this, GuardedSlot(P, this, handler));
  };
  onChoice(NPointIndex, &TAnxADC::NPointIndexChange);
  onChoice(TXScale, &TAnxADC::TXScaleChange);
  onChoice(CMAVR, &TAnxADC::CMAVRChange);
  connect(ChangeADI, &QCheckBox::toggled, this, GuardedSlot(P, this, &TAnxADC::ChangeADIClick));
  connect(cbEKG, &QCheckBox::toggled, this, GuardedSlot(P, this, &TAnxADC::cbEKGClick));
  connect(CatchADC, &QPushButton::clicked, this, GuardedSlot(P, this, &TAnxADC::CatchADCClick));
  connect(SaveData, &QPushButton::clicked, this, GuardedSlot(P, this, &TAnxADC::SaveDataClick));
  connect(ShowChart, &QPushButton::clicked, this, GuardedSlot(P, this, &TAnxADC::ShowChartClick));
  for (QRadioButton* r : {rdADC, rbEKG, rbADC_EKG})
    connect(r, &QRadioButton::toggled, this, GuardedSlot(P, [this, r](bool checked) {
      // A switch toggles two buttons, one off and one on. Only the newly checked one runs the
      // handler, so it runs once per switch.
      if (checked) ChangeChartClick(r);
    }));
}

void TAnxADC::CreateHiddenTools() {
  QWidget* p = Panel1;
  FastRead = MakeCheck(p, "FastRead", QString::fromUtf8("中斷讀取"), true);
  ChTemper = MakeCheck(p, "ChTemper", "Temperature");
  BFlashRD = MakeButton(p, "BFlashRD", "Ca. Temp");
  FTChange = MakeButton(p, "FTChange", "Change Average ");
  ENumD = MakeEdit(p, "ENumD", "16");
  TXVRMS = MakeLabel(p, "TXVRMS", QString());
  TXVRMS->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Label8 = MakeLabel(p, "Label8", "Vrms");

  GroupBox3 = Named(new QGroupBox("ECG", p), "GroupBox3");
  auto* filter = new QFormLayout(GroupBox3);
  const char* names[6] = {"edtF0", "edtF1", "edtF2", "edtF3", "edtF4", "edtF5"};
  const char* labels[6] = {"LabelF0", "LabelF1", "LabelF2", "LabelF3", "LabelF4", "LabelF5"};
  const char* texts[6] = {"0.05", "0.03798", "0.00779", "-0.02588", "-0.04677", "-0.04502"};
  for (int i = 0; i < 6; ++i) {
    edtF[i] = MakeEdit(GroupBox3, names[i], texts[i]);
    filter->addRow(MakeLabel(GroupBox3, labels[i], QStringLiteral("F[%1]").arg(i)), edtF[i]);
  }
  edtFGain = MakeEdit(GroupBox3, "edtFGain", "3.3");
  filter->addRow(MakeLabel(GroupBox3, "LabelFGain", "F_gain"), edtFGain);

  ADCPanel = Named(new QFrame(p), "ADCPanel");
  ADCPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  LCDADCP = Named(new TLcdArray(ADCPanel), "LCDADCP");
  const QColor face = palette().color(QPalette::Button);
  LCDADCP->SetOnColor(Qt::blue);
  LCDADCP->SetOffColor(face);
  LCDADCP->SetBackColor(face);
  LCDADCP->SetSegWidth(10);
  LCDADCP->SetMargin(6);
  LCDADCP->SetDigit(8);
  LCDADCP->SetDotCount(0);
  LCDADCP->SetLeftZero(true);
  LCDADCP->SetCaption("0");

  PreViewADC = MakeButton(p, "PreViewADC", "Int.  ADC");
  ExtADC = MakeButton(p, "ExtADC", "Ext. ADC");
  Label11 = MakeLabel(p, "Label11", QString());
  PreADCAddr = MakeEdit(p, "PreADCAddr", "D4");
  CFunADC = MakeCombo(p, "CFunADC", {"Free", "Cancel Pos Zero", "Cancel Neg Zero", "Chopper "}, 0, false);
  ComFun = MakeCombo(p, "ComFun", {"Scale", "DMM"}, 0, false);
  Label4 = MakeLabel(p, "Label4", QString());
  CalVal = MakeEdit(p, "CalVal", "500");
  BCALVal = MakeButton(p, "BCALVal", "Cal. Valtage");
  BADC = MakeButton(p, "BADC", "ADC-Temp");
  Button1 = MakeButton(p, "Button1", "Button1");
  Edit1 = MakeEdit(p, "Edit1", QString());
  ECompare = MakeEdit(p, "ECompare", "5");
  ChFilter = MakeCheck(p, "ChFilter", "Filter");
  EGv = MakeEdit(p, "EGv", QString());
  Timer1 = Named(new QTimer(this), "Timer1");
  // While the preview runs, Timer1Timer asks the board for a value every 20 ms.
  Timer1->setInterval(20);

  for (QWidget* w : std::initializer_list<QWidget*>{
           FastRead, ChTemper, BFlashRD, FTChange, ENumD, TXVRMS, Label8, GroupBox3, ADCPanel, PreViewADC, ExtADC,
           Label11, PreADCAddr, CFunADC, ComFun, Label4, CalVal, BCALVal, BADC, Button1, Edit1, ECompare, ChFilter,
           EGv})
    w->hide();

  connect(BFlashRD, &QPushButton::clicked, this, GuardedSlot(P, this, &TAnxADC::BFlashRDClick));
  connect(FTChange, &QPushButton::clicked, this, GuardedSlot(P, this, &TAnxADC::FTChangeClick));
  // activated fires only when the user chooses, so setting ComFun from code writes no preset.
  connect(ComFun, &QComboBox::activated, this, GuardedSlot(P, this, &TAnxADC::ComFunChange));
  connect(BADC, &QPushButton::clicked, this, GuardedSlot(P, this, &TAnxADC::BADCClick));
  connect(PreViewADC, &QPushButton::clicked, this, GuardedSlot(P, this, &TAnxADC::PreViewADCClick));
  connect(ExtADC, &QPushButton::clicked, this, GuardedSlot(P, this, &TAnxADC::ExtADCClick));
  connect(BCALVal, &QPushButton::clicked, this, GuardedSlot(P, this, &TAnxADC::BCALValClick));
  connect(Button1, &QPushButton::clicked, this, GuardedSlot(P, this, &TAnxADC::Button1Click));
  connect(Timer1, &QTimer::timeout, this, GuardedSlot(P, this, &TAnxADC::Timer1Timer));
}

void TAnxADC::LayOut() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Panel1);

  auto* main = new QVBoxLayout(Panel1);
  main->setContentsMargins(8, 6, 8, 8);
  main->setSpacing(6);

  // Settings and the run buttons.
  auto* settings = new QHBoxLayout;
  settings->setSpacing(14);
  settings->addLayout(Captioned(MakeLabel(Panel1, "LabelNPoint", "Sample Point"), NPointIndex));
  settings->addLayout(Captioned(MakeLabel(Panel1, "LabelScale", "Scale"), TXScale));
  settings->addLayout(
      Captioned(MakeLabel(Panel1, "LabelRefVolt", "Ref Volt"), EREFV, MakeLabel(Panel1, "LabelVolt", "V")));
  settings->addLayout(Captioned(MakeLabel(Panel1, "LabelAvr", "Avr. Times"), CMAVR));
  settings->addStretch(1);
  for (QPushButton* b : {CatchADC, SaveData, ShowChart}) settings->addWidget(b, 0, Qt::AlignBottom);
  main->addLayout(settings);

  // The figures, a row a channel, and the switches.
  auto* results = new QHBoxLayout;
  auto* figures = new QGridLayout;
  figures->setHorizontalSpacing(6);
  figures->setVerticalSpacing(3);
  // Column 0 holds the row captions Label17 and Label18, so the figures start at column 1.
  int column = 1;
  for (const ShownFigure& f : kShownFigures) {
    figures->addWidget(MakeLabel(Panel1, f.headName, f.head), 0, column, Qt::AlignHCenter | Qt::AlignBottom);
    figures->addWidget(this->*f.edit, 1, column);
    figures->addWidget(this->*f.adqEdit, 2, column);
    ++column;
  }
  figures->addWidget(Label17, 1, 0);
  figures->addWidget(Label18, 2, 0);
  results->addLayout(figures);
  results->addStretch(1);
  auto* switches = new QVBoxLayout;
  switches->setSpacing(2);
  for (QCheckBox* c : {updateChart, ChangeADI, cbEKG}) switches->addWidget(c);
  switches->addStretch(1);
  results->addLayout(switches);
  main->addLayout(results);

  // The grid or the chart, and the EKG column beside them.
  auto* views = new QHBoxLayout;
  auto* place = new QGridLayout;
  place->setContentsMargins(0, 0, 0, 0);
  place->addWidget(MemoryF, 0, 0);
  // The grid and the chart are stacked in one cell, so they take the same space.
  place->addWidget(Chart1, 0, 0);
  views->addLayout(place, 1);
  auto* ekg = new QVBoxLayout;
  ekg->setSpacing(4);
  ekg->addWidget(GroupBox2);
  ekg->addWidget(gbECG);
  for (QLabel* l : {labHeartRate, labHR, labSDDN, labNN50, labPNN50}) ekg->addWidget(l);
  ekg->addStretch(1);
  views->addLayout(ekg);
  main->addLayout(views, 1);
}

// The hidden tools stand at the right edge, bottom up, each above the one before.
void TAnxADC::PlaceHiddenTools() {
  const QRect r = Panel1->contentsRect();
  // The hidden tools are not in any layout, so they are placed by hand on each resize. ADCPanel
  // starts 50 px below the top and leaves 106 px at the right for the stacked controls.
  ADCPanel->setGeometry(r.left(), r.top() + 50, std::max(0, r.width() - 106), std::max(0, r.height() - 50));
  const QRect inner = ADCPanel->contentsRect();
  LCDADCP->setGeometry(inner.left(), 50, std::max(0, inner.width() - 4),
                       r.height() > 150 ? std::max(0, ADCPanel->height() - 100) : LCDADCP->height());
  int bottom = r.bottom();
  auto stack = [&](QWidget* w, int height) {
    // Each widget is 100 px wide at the right edge, with its bottom on `bottom`, and then bottom
    // moves up by its height. With r.bottom() at 500, ExtADC spans 475..500, PreViewADC 450..475
    // and Label11 430..450.
    w->setGeometry(r.right() - 100, bottom - height, 100, height);
    bottom -= height;
  };
  stack(ExtADC, 25);
  stack(PreViewADC, 25);
  stack(Label11, 20);
  // PreADCAddr overlays the right end of Label11, 10 px down, so it is placed after Label11 is
  // stacked.
  PreADCAddr->setGeometry(Label11->geometry().right() - 40, Label11->y() + 10, 40, 20);
  stack(ComFun, 24);
  stack(CFunADC, 24);
  stack(Label4, 20);
  CalVal->setGeometry(Label4->x() - 50, Label4->y(), 48, 20);
  stack(BCALVal, 25);
}

void TAnxADC::FitGridColumns() {
  // The sixteen value columns share the grid's width, and never hide a value.
  const QFontMetrics m = MemoryF->fontMetrics();
  // Measured from the widest value text, with "00000" as a lower bound so an empty grid still has
  // readable columns, plus 12 px of padding.
  const int fit = std::max(m.horizontalAdvance(widestGridText_), m.horizontalAdvance("00000")) + 12;
  const int share = (MemoryF->viewport()->width()) / ValueGrid::Columns;
  // The columns take the larger of their share and the text width. For example, with a 960 px
  // viewport and 16 columns the share is 60 px. A 70 px widest text gives 82 px columns, and the
  // grid then scrolls rather than cut a value.
  MemoryF->horizontalHeader()->setDefaultSectionSize(std::max(share, fit));
}

void TAnxADC::MeasureGridTexts() {
  // Row 0 holds labels, so (RowCount - 1) * Columns counts the value positions only.
  widestGridText_ = st.MemoryF.LongestText((st.MemoryF.RowCount() - 1) * ValueGrid::Columns);
  FitGridColumns();
}

// measuredSamples_ and measuredPairs_ are cursors into the values already measured; INT_MAX stops
// a cursor's loop. Each call measures only the values added since the last call. The comparison is
// by character count, and the columns are refitted only when that count grew.
void TAnxADC::MeasureNewValues() {
  const QString before = widestGridText_;
  auto measure = [this](int position) {
    QString t = st.MemoryF.Text(position);
    if (t.size() > widestGridText_.size()) widestGridText_ = t;
  };
  // The bound keeps the cursor inside the stores, even if the sample count runs past them.
  for (; measuredSamples_ < std::min(P.G.SampleCount, SampleStoreSize); ++measuredSamples_) measure(measuredSamples_);
  for (; measuredPairs_ < std::min(P.G.IQSampleCount, SampleStoreSize); ++measuredPairs_) {
    measure(measuredPairs_);
    measure(IqQPosition(st.TargetCount, measuredPairs_));
  }
  if (widestGridText_.size() != before.size()) FitGridColumns();
}

void TAnxADC::resizeEvent(QResizeEvent* e) {
  // The base resize runs first, so Panel1's contentsRect has its new size when the tools are
  // placed.
  TPanelForm::resizeEvent(e);
  GuardedEvent(P, [this] { PlaceHiddenTools(); });
}

bool TAnxADC::eventFilter(QObject* watched, QEvent* event) {
  return GuardedEvent(P, [&] {
    if (event->type() == QEvent::Resize) {
      if (watched == MemoryF->viewport()) FitGridColumns();
      // A chart resize changes the room the value axis has, so the ticks are fitted again.
      if (watched == Chart1) FitValueTicks();
    }
    // The base handler's answer is returned, so watched widgets still get their resize events.
    return TPanelForm::eventFilter(watched, event);
  });
}

// Puts the window into its start state: no capture or preview running, the live chart off and
// 23-bit figures with divisor 1. NPoints is 64, so the grid has 64/16+1 = 5 rows.
void TAnxADC::FormCreate() {
  st.CaptureIdle = true;
  ADCPanel->lower();
  ADCPanel->hide();
  Timer1->stop();
  CFunADC->setCurrentIndex(0);
  ComFun->setCurrentIndex(0);
  P.G.LiveChartFlag = 0;
  std::fill(st.EkgValues.begin(), st.EkgValues.end(), 0.0);
  st.ScaleBits = 23;
  P.G.ScaleDivisor = 1;
  P.G.NPoints = 64;
  st.ShapeGridForAdc();
  RefreshGrid();
  // The link timer redraws the chart while a capture with live update runs.
  P.Mx_UP->LiveChart = [this] { LiveChartRedraw(); };
}

void TAnxADC::FormClose() {
  Timer1->stop();
  // Stopping the timer alone would keep the board job held, so the job is released too, as a
  // second preview click would do.
  previewJob_.Release();
  ADCPanel->hide();
  // Enables the three buttons again, which a running preview had disabled.
  for (QWidget* w : {static_cast<QWidget*>(BADC), static_cast<QWidget*>(ShowChart), static_cast<QWidget*>(CatchADC)})
    w->setEnabled(true);
  P.G.LiveChartFlag = 0;
}

// isHidden tells whether the box is hidden itself, not whether the window is shown. A checked box
// that the chip definition hides never selects I/Q, even when the window is closed.
bool TAnxADC::IqMode() const { return ChangeADI->isChecked() && !ChangeADI->isHidden(); }

bool TAnxADC::EkgMode() const { return cbEKG->isChecked(); }

double TAnxADC::GetGain() const { return ::GetGain(P.G.Fields.AD1GN.Value, P.G.Fields.VR1GN.Value); }

void TAnxADC::RefreshGrid() { gridModel_->Refresh(); }

void TAnxADC::Warn(const QString& text) { P.dialogs().MessageBox(this, text, "warning"); }

// ---- selectors and switches ----

void TAnxADC::NPointIndexChange() {
  // A typed sample count gives 16 points. The grid is reshaped for the current mode, and ReCalADC
  // recomputes the figures from the values already stored.
  P.G.NPoints = NPointsForIndex(ItemIndex(NPointIndex));
  if (IqMode())
    st.ShapeGridForIq();
  else
    st.ShapeGridForAdc();
  ReCalADC();
}

void TAnxADC::TXScaleChange() {
  const int index = ItemIndex(TXScale);
  // The switched channel test takes the same scale (it exists once start-up is done).
  if (SwitchTest && SwitchTest->TXScale) SwitchTest->TXScale->setCurrentIndex(index);
  st.ScaleBits = ScaleBitsForIndex(index);
  // For example, index 7 ("15") gives 15 bits and divisor 256, and a typed text gives 7 bits and
  // divisor 65536.
  P.G.ScaleDivisor = DivisorForBits(st.ScaleBits);
}

void TAnxADC::CMAVRChange() { ReCalADC(); }

void TAnxADC::ReCalADC() {
  // A typed averaging text gives a block of 1.
  const int m = AveragingBlock(ItemIndex(CMAVR));
  const bool iq = IqMode();
  FigureSet f =
      ::ReCalADC(st, MakeScale(st.ScaleBits, P.G.ScaleDivisor, GetGain(), EREFV->text(), false), iq, m);
  // Block means change the grid texts, so the whole grid is measured again before it is redrawn.
  MeasureGridTexts();
  RefreshGrid();
  // A block longer than the capture gives NoFigure: no figure stands beside the empty grid.
  ShowFigures(f);
}

void TAnxADC::ApplyModeLayout(bool iq) {
  layoutIq_ = iq;
  if (iq)
    st.ShapeGridForIq();
  else
    st.ShapeGridForAdc();
  // The two chart series are reused for both modes, with only their names changing. Series1 and
  // Series2 come from CreateChart, so this must not run before it.
  Series1->setName(iq ? "ADI" : "ADC");
  Series2->setName(iq ? "ADQ" : "EKG");
  CatchADC->setText(iq ? "Catch ADIQ" : "Catch ADC");
  ShowAdqRow(iq);
  Label17->setText(iq ? "ADI" : "ADC");
}

void TAnxADC::ChangeADIClick() {
  // I/Q and EKG exclude each other. Unchecking here leaves the layout as it was, and the handler
  // then runs again through toggled.
  if (IqMode() && cbEKG->isChecked()) {
    ChangeADI->setChecked(false);  // runs this handler again with the ADC layout
    Warn(kIqEkgExclusive);
    return;
  }
  // The layout is set first, then NPointIndexChange shapes the grid for the new mode and averages.
  // The chart is redrawn with the last capture's count.
  ApplyModeLayout(IqMode());
  NPointIndexChange();  // block averaging included
  ChartFun(st.LastCount);
}

void TAnxADC::cbEKGClick() {
  if (cbEKG->isChecked()) {
    if (IqMode()) {
      cbEKG->setChecked(false);  // runs this handler again, which hides the groups
      Warn(kIqEkgExclusive);
      return;
    }
    GroupBox2->show();
    gbECG->show();
  } else {
    GroupBox2->hide();
    gbECG->hide();
  }
}

// ---- capture ----

void TAnxADC::SetLocked(bool locked, bool fullList) {
  // fullList false leaves the selectors alone for the temperature and ADC-Temp captures. During a
  // capture, HoldSelectors disables the selectors that recompute.
  for (const char* name : {"Memu_File", "Menu_Option", "Menu_ReadRAM", "Menu_ReadAdc"})
    P.EnableMenuItem(name, !locked);
  SaveData->setEnabled(!locked);
  ShowChart->setEnabled(!locked);
  if (!fullList) return;
  for (QWidget* w : std::initializer_list<QWidget*>{ChangeADI, cbEKG, updateChart, CMAVR, NPointIndex, TXScale})
    w->setEnabled(!locked);
}

void TAnxADC::CatchADCClick() {
  // A second click while this window's own capture runs becomes a stop. Another job's capture is
  // not touched.
  if (!st.CaptureIdle && P.Jobs.RunsFor(this)) {
    // A stop request: the running capture sees it after its next poll. It sets no
    // capture flag, so the running capture and the next one decode as they should.
    P.Status(2, QString());
    st.CaptureIdle = true;
    return;
  }
  // A false Hold means another job holds the board, and nothing starts. The callback sets only
  // CaptureIdle, the same stop a second click gives.
  const JobGate::Hold job = P.StartBoardJob(this, CatchADC->text(), [this] { st.CaptureIdle = true; });
  if (!job) return;
  P.Status(2, QString());
  st.AdcCaptureFlag = true;
  {
    SetLocked(true, true);
    // Unlocked on every way out, an error included.
    ScopeExit unlock([this] {
      SetLocked(false, true);
      st.AdcCaptureFlag = false;
      updateChart->setEnabled(true);
    });
    // Stream mode 3 with FastRead checked, which it is by default; otherwise mode 1.
    CatchACDCOM(EREFV->text(), FastRead->isChecked() ? 3 : 1);
  }
  // Charts the pairs in I/Q mode and the samples otherwise.
  ChartFun(IqMode() ? P.G.IQSampleCount : P.G.SampleCount);
}

void TAnxADC::BFlashRDClick() {
  if (!st.CaptureIdle && P.Jobs.RunsFor(this)) {
    st.CaptureIdle = true;
    return;
  }
  const JobGate::Hold job = P.StartBoardJob(this, BFlashRD->text(), [this] { st.CaptureIdle = true; });
  if (!job) return;
  st.TempCaptureFlag = true;
  SetLocked(true, false);
  ScopeExit unlock([this] {
    SetLocked(false, false);
    st.TempCaptureFlag = false;
  });
  // Stream mode 2 is the temperature capture, with only the menus and the three buttons locked.
  CatchACDCOM(EREFV->text(), 2);
}

CaptureHooks TAnxADC::Hooks() {
  CaptureHooks h;
  // Between polls the grid takes the new values only every GridRefreshUs: a repaint
  // after every poll would hold up the next one. The capture's end shows them all.
  h.ProcessMessages = [this] {
    const int64_t now = P.clock().SteadyUs();
    // With the board's 10 ms polls, roughly every 25th poll refreshes the grid. The first poll of
    // a capture refreshes at once, unless the last refresh was under 250 ms ago.
    if (now - gridShownUs_ >= GridRefreshUs) {
      gridShownUs_ = now;
      MeasureNewValues();
      RefreshGrid();
    }
    // Runs on every poll, whether or not the grid was refreshed, so a stop click and the link
    // timer's live chart still get through.
    QCoreApplication::processEvents();
  };
  h.ShowGauge = P.ShowGauge;
  h.HideGauge = P.HideGauge;
  h.Status = [this](const QString& text) { P.Status(2, text); };
  h.Warning = [this](const QString& text) { Warn(text); };
  // As after a bulk job: the memory view first, so the register view keeps its marks.
  h.RefreshWindows = [this] { P.Refresh(RefreshViews::All()); };
  return h;
}

void TAnxADC::ClearFigureEdits() {
  TXVRMS->clear();
  // Only the ADC row and Vrms are cleared. The ADQ row keeps its figures until ShowFigures fills
  // it.
  for (const ShownFigure& f : kShownFigures) (this->*f.edit)->clear();
}

void TAnxADC::ShowAdqRow(bool visible) {
  Label18->setVisible(visible);
  for (const ShownFigure& f : kShownFigures) (this->*f.adqEdit)->setVisible(visible);
}

std::function<void()> TAnxADC::HoldSelectors() {
  // Whoever started the capture, the selectors whose handlers recompute from the
  // shared stores stay disabled while it runs: the chart display choice too, which
  // rewrites the grid texts the figures and the temperature test read back.
  QWidget* const guarded[] = {CMAVR, NPointIndex, TXScale, ChangeADI, cbEKG, rdADC, rbEKG, rbADC_EKG};
  // Each widget's enabled state is saved first, so a selector disabled before the hold stays
  // disabled afterwards. With nested holds, the inner one restores to disabled and the outer one
  // to the original state.
  std::vector<std::pair<QWidget*, bool>> was;
  for (QWidget* w : guarded) {
    was.emplace_back(w, w->isEnabled());
    w->setEnabled(false);
  }
  // `was` is captured by value, so the returned closure can run after this call and after the
  // capture has ended.
  return [was] {
    for (const auto& [w, enabled] : was) w->setEnabled(enabled);
  };
}

bool TAnxADC::CatchACDCOM(const QString& refText, uint8_t mode) {
  const bool iq = IqMode();
  CaptureRequest req;
  req.RefText = refText;
  req.Mode = mode;
  req.IqMode = iq;
  req.LiveChart = updateChart->isChecked();
  req.Temperature = ChTemper->isChecked();
  req.Gain = GetGain();
  // Texts that are no numbers are refused before anything starts.
  req.DiffLength = IntegerOrRaise(ENumD->text());
  // EKG processing runs only outside I/Q mode.
  const bool ekg = !iq && EkgMode();
  if (ekg) {
    QString f[6];
    for (int i = 0; i < 6; ++i) f[i] = edtF[i]->text();
    req.Ekg = ReadEkgParameters(f, edtFGain->text(), edtAverCoef->text(), edtFactor->text(), edtTHR->text());
    // Heart-rate statistics are asked for only when the EKG box itself is not hidden.
    req.EkgStatistics = !cbEKG->isHidden();
  }
  if (!iq) {
    if (ResetAdcReadTool) ResetAdcReadTool();
    ClearFigureEdits();
    for (QLabel* l : {labHR, labSDDN, labNN50, labPNN50}) l->setVisible(ekg);
    if (ekg) labHeartRate->show();
  }
  // The columns widen with the values as they come.
  widestGridText_.clear();
  // The cursor of the current mode starts at 0 and the other is stopped at INT_MAX, so
  // MeasureNewValues measures only the values this capture writes.
  measuredSamples_ = iq ? INT_MAX : 0;
  measuredPairs_ = iq ? 0 : INT_MAX;

  if (ekg) gbECG->setEnabled(false);
  std::function<void()> release = HoldSelectors();
  // Runs on every way out, an exception from the capture loop included. It restores the selectors,
  // enables gbECG and measures the whole grid once. `release` is declared before `after`, so it is
  // still alive when `after` runs.
  ScopeExit after([&, this] {
    release();
    gbECG->setEnabled(true);
    measuredSamples_ = measuredPairs_ = INT_MAX;
    MeasureGridTexts();
    RefreshGrid();
  });
  CaptureOutcome out = ::CatchACDCOM(*P.Mx_UP, st, req, Hooks());
  // Shown even when the capture did not complete; a set with no channels leaves the edits as they
  // are.
  ShowFigures(out.Figures);
  if (out.Ekg) ShowEkgSummary(*out.Ekg);
  TellSetUpChanged(out);
  return out.Completed;
}

void TAnxADC::TellSetUpChanged(const CaptureOutcome& out) {
  // A capture the temperature test runs is told of by the test, once for its run.
  if (out.SetUpChanged && P.Jobs.RunsFor(this)) Warn(HandWriteNotice({"the capture"}));
}

void TAnxADC::ShowFigures(const FigureSet& f) {
  // Channel 0 fills the ADC or ADI row and channel 1 the ADQ row. Any further channels are not
  // shown.
  for (int c = 0; c < f.Count && c < 2; ++c)
    for (const ShownFigure& s : kShownFigures)
      (this->*(c == 0 ? s.edit : s.adqEdit))->setText(FigureText(f.Channel[c][s.figure]));
  // Vrms is written only when present, so a capture without it leaves the edit as ClearFigureEdits
  // left it.
  if (f.Vrms) TXVRMS->setText(FigureText(*f.Vrms));
}

void TAnxADC::ShowEkgSummary(const EkgSummary& s) {
  labHR->setText(s.HR);
  labSDDN->setText(s.SDDN);
  labNN50->setText(s.NN50);
  labPNN50->setText(s.PNN50);
}

bool TAnxADC::RequestedCapture(const QString& refText, uint8_t mode, bool temperature) {
  (temperature ? st.TempCaptureFlag : st.AdcCaptureFlag) = true;
  ScopeExit clear([this] { st.AdcCaptureFlag = st.TempCaptureFlag = false; });
  return CatchACDCOM(refText, mode);
}

QStringList TAnxADC::GridTexts(int count) const {
  QStringList texts;
  // A negative count gives an empty list, and a count above MaxPositions stops at the grid's end.
  const int n = std::clamp(count, 0, ValueGrid::MaxPositions);
  texts.reserve(n);
  for (int i = 0; i < n; ++i) texts.append(st.MemoryF.Text(i));
  return texts;
}

void TAnxADC::ClrTMP() {
  st.ClrTMP();
  RefreshGrid();
}

void TAnxADC::WaitTRIGER(int seconds) {
  // The wait uses the same hooks as a capture, so the grid refresh limit and processEvents go on
  // while it waits.
  CaptureHooks h = Hooks();
  // The program's close ends the wait: the run it serves ends there.
  ::WaitTRIGER(P.clock(), seconds, h.ProcessMessages, h.Status, [this] { return P.Closing(); });
}

// ---- result files ----

void TAnxADC::SaveDataClick() { SaveOut(); }

void TAnxADC::SaveOut() {
  FileDialogRequest r;
  r.fileName = CaptureCsvName(IqMode());
  r.filter = kCsvFilter;
  r.promptOverwrite = true;
  const QString path = P.dialogs().SaveFileName(this, r);
  // An empty path means the dialog was cancelled, and nothing is written.
  if (!path.isEmpty()) SAVECOM(path);
}

// The CSV layout follows the current mode, I/Q or ADC, not the mode of the capture that filled the
// stores.
void TAnxADC::SAVECOM(const QString& fileName) { ::SAVECOM(fileName, st, IqMode()); }

