// The start-up splash window.
#pragma once

#include <QProgressBar>
#include <QTimer>
#include <QWidget>

namespace balcao::app {

class TFrmSplash : public QWidget {
  Q_OBJECT
 public:
  TFrmSplash();
  QProgressBar* ProgressBar;
  QTimer* Timer1;  // 500 ms, never enabled

  // Runs the bar from 0 to 100, repainting each step, then hides it.
  void Progresso();

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace balcao::app
