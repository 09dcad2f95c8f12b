#pragma once

#include <QDialog>
#include <QList>
#include <QMdiSubWindow>
#include <QPoint>
#include <QPointer>
#include <optional>

class QAbstractButton;
class QKeyEvent;
class QLabel;
class QMdiArea;
class QPushButton;

// The common base of the program's windows: one loaded instance per class
// (registered in FormRegistry while loaded, deleted when unloaded) and the
// borderless chrome that each window switches on with its own options.
class Form : public QDialog {
  Q_OBJECT
 public:
  enum class Place {
    Design,        // where the caller or the design puts it
    CentreTop200,  // centred horizontally, 200 twips from the top
    CentreTop500,  // centred horizontally, 500 twips from the top
    CentreBoth,
    CentreH,  // centred horizontally only
  };
  enum class Buttons { None, CloseOnly, All };

  struct Chrome {
    bool frameless = true;
    int radius = 20;  // 0: square corners
    Place place = Place::Design;
    bool draggable = true;
    Buttons buttons = Buttons::All;
    bool cancelButton = true;  // Esc presses the hidden Command1
    // A child window of the main frame: it lives in the frame's client area
    // (see setChildArea), placed relative to it, dragged within it, never
    // modal. Without a client area it is an ordinary window.
    bool child = false;
  };

  // A system window with none of the program's own chrome.
  static Chrome plainWindow() { return Chrome{false, 0, Place::Design, false, Buttons::None, false}; }

  explicit Form(const QString& name, QWidget* parent = nullptr);
  ~Form() override;

  // Rounded corners over the widget's rectangle, the corner ellipse radius
  // pixels wide and high.
  static void Retangulo(QWidget* widget, int radius);

  // Unloads the window; returns false when the window refused.
  bool unload();
  // Shows the window modally and returns when it is hidden or unloaded.
  int showModal();

  void setChrome(const Chrome& chrome);
  const Chrome& chrome() const { return m_chrome; }
  // Framed groups rounded with radius 5 at each activation.
  void addRoundedFrame(QWidget* frame) { m_frames.append(frame); }

  // The client area child windows live in (the main frame's); nullptr
  // leaves them ordinary windows.
  static void setChildArea(QMdiArea* area);
  static QMdiArea* childArea();
  // The frame around a child window while it lives in the client area.
  QMdiSubWindow* subWindow() const { return m_sub; }
  void setVisible(bool visible) override;

  // The fixed place of a window of the given size on the screen, in pixels.
  static QPoint placeFor(Place place, const QSize& size, const QRect& screen);

  // Focus colours of a text box: light green while focused, lostColour after.
  static void installFocusColours(QWidget* box, unsigned int lostBgr = 0xFFFFFF);

 protected:
  // Asked before the window unloads; return false to refuse.
  virtual bool queryUnload() { return true; }
  // Esc (the hidden cancel button); unloads by default.
  virtual void Command1_Click();
  // The picture close button; unloads by default.
  virtual void imgClose_Click();
  // Each time the window becomes active, after the chrome is applied.
  virtual void Form_Activate() {}

  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 public:
  QPushButton* Command1 = nullptr;
  QLabel* imgClose = nullptr;
  QLabel* imgClose_Over = nullptr;
  QLabel* imgMax = nullptr;
  QLabel* imgMax_Over = nullptr;
  QLabel* imgMin = nullptr;
  QLabel* imgMin_Over = nullptr;

 private:
  void applyActivation();
  // A top-level window with a fixed place goes there on its screen.
  void placeOnScreen(bool mapped);
  QAbstractButton* buttonFor(const QKeyEvent* e) const;
  void buttonsAtRest();
  void layoutPictureButtons();
  void attachToChildArea();
  // Gives the focus to a control of this child window when none of its
  // controls has it.
  void focusInside();
  void moveWithin(QPoint to);

  Chrome m_chrome;
  QList<QWidget*> m_frames;
  QPoint m_anchor;
  bool m_unloading = false;
  QPointer<QMdiSubWindow> m_sub;
  // The top of the window (without its frame) where it was last put on
  // the screen: a place that keeps the height keeps this one.
  std::optional<int> m_placedTop;
};
