#pragma once

// How the window's animation exports (Экспорт анимации and the race's Экспорт GIF) end an
// animation written frame by frame.

#include "encode/GifWriter.h"

#include <QString>

#include <optional>

// A cancel or a failure leaves nothing of the animation; otherwise its file is finished. The
// reason a failure gives the user, in Russian; none when it was written or canceled.
std::optional<QString> EndAnimation(GifWriter& gif, GifWriteResult result, bool canceled);
