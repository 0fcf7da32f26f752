#include "SystemErrors.h"

#include <cerrno>

std::string SystemErrorText(int error, bool creating) {
    switch (error) {
    case ENOENT:
        // Creating a file fails this way only when its folder is missing.
        return creating ? "папка не найдена" : "файл не найден";
    case ENOTDIR:
        return "в пути есть имя, которое не является папкой";
    case ELOOP:
        return "символические ссылки в пути замыкаются в кольцо";
    case EACCES:
    case EPERM:
        return "нет прав доступа";
    case EROFS:
        return "диск доступен только для чтения";
    case ENOSPC:
        return "на диске нет места";
    case EDQUOT:
        return "исчерпана дисковая квота";
    case EISDIR:
        return "это папка, а не файл";
    case ENXIO:
        // Opening a socket, or a device without its driver.
        return "это не обычный файл";
    case ENAMETOOLONG:
        return "слишком длинное имя";
    case EMFILE:
        return "программа открыла слишком много файлов";
    case ENFILE:
        return "в системе открыто слишком много файлов";
    case ENOMEM:
        return "не хватает памяти";
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: // opening without waiting a file another program holds a lease on
        return "файл занят";
    case EIO:
        return "ошибка ввода-вывода";
    case EFBIG:
        return "файл больше, чем позволяет система";
    default:
        return "системная ошибка " + std::to_string(error);
    }
}
