/*
 * Settles an export's outcome: the GIF is finished only if its frames succeeded, and a failure
 * while finishing abandons it too.
 */
#include "AnimationEnding.h"

#include "base/SystemErrors.h"

std::optional<QString> EndAnimation(GifWriter& gif, GifWriteResult result, bool canceled) {
    if (canceled) {
        gif.Abandon();
        return std::nullopt;
    }
    if (result)
        result = gif.Finish();
    if (result)
        return std::nullopt;
    gif.Abandon();
    // Without a system error code, a fixed text is given.
    const int error = result.failure->error;
    return QString::fromStdString(error != 0 ? SystemErrorText(error, true)
                                             : std::string("ошибка записи GIF"));
}
