/*
 * Turns the optimiser's measurements into text: ScoreText formats one number, and RunMotionText
 * builds a sentence from three of them.
 */
#include "OptimizeTexts.h"

#include "scene/Defaults.h"
#include "scene/NumberText.h"

#include <QLocale>

QString ScoreText(double value) {
    return QString::fromStdString(
        WithoutNegativeZero(QLocale().toString(value, 'f', 2).toStdString()));
}

QString RunMotionText(const LocomotionReport& run) {
    // The vertical travel is negated, so a travelY of -1.5 reads as 1.5 upwards.
    return QStringLiteral("Центр масс: %1 по горизонтали, %2 вверх за %3 с.")
        .arg(ScoreText(run.travelX), ScoreText(-run.travelY),
             ScoreText(static_cast<double>(run.ticks) / kTicksPerSecond));
}
