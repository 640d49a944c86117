/*
 * Shows a frameless start-up card, drawn in code with its texts and colours, and runs its progress
 * bar from start to end in one blocking call.
 */
#include "app/FrmSplash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace balcao::app {

TFrmSplash::TFrmSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // The card has rounded corners inset by 20 pixels; without translucency the window's own
  // rectangle would show around them.
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(831, 653);
  if (const QScreen* tela = QGuiApplication::primaryScreen())
    move(tela->geometry().center() - rect().center());
  ProgressBar = new QProgressBar(this);
  ProgressBar->setGeometry(115, 580, 600, 22);
  ProgressBar->setTextVisible(false);
  Timer1 = new QTimer(this);
  Timer1->setInterval(500);
}

void TFrmSplash::Progresso() {
  ProgressBar->setRange(0, 100);
  for (int i = 0; i <= 100; ++i) {
    ProgressBar->setValue(i);
    // repaint() draws at once. This loop does not go back to the event loop between steps, so a
    // queued update would show little more than the last value.
    ProgressBar->repaint();
    if (ProgressBar->value() == 100) {
      ProgressBar->setValue(100);
      ProgressBar->repaint();
      ProgressBar->hide();
    }
  }
}

void TFrmSplash::paintEvent(QPaintEvent*) {
  // Our own picture: a rounded green card with the program's name.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fundo(0, 0, 0, height());
  fundo.setColorAt(0, QColor(0x2e, 0x5e, 0x4e));
  fundo.setColorAt(1, QColor(0x12, 0x2b, 0x22));
  p.setBrush(fundo);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(rect().adjusted(20, 20, -20, -20), 40, 40);
  p.setPen(Qt::white);
  QFont f = font();
  f.setPointSize(72);
  f.setBold(true);
  p.setFont(f);
  // The same window rectangle is moved 80 pixels up for the name and 80 down for the subtitle, so
  // the two centred lines sit 160 pixels apart.
  p.drawText(rect().adjusted(0, -80, 0, -80), Qt::AlignCenter, QString::fromUtf8("Balcão"));
  f.setPointSize(20);
  f.setBold(false);
  p.setFont(f);
  p.drawText(rect().adjusted(0, 80, 0, 80), Qt::AlignCenter, QString::fromUtf8("Emissor de NFC-e"));
}

}  // namespace balcao::app
