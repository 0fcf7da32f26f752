#include "Platform.h"

#include <QProcess>
#include <QStringList>

#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>
#endif

namespace {

#ifdef _WIN32
// A string value under HKEY_LOCAL_MACHINE; a missing key, a missing value or a value of another
// kind all read as nothing.
class Win32Registry final : public RegistryReader {
  public:
    std::optional<QString> ReadLocalMachineString(const QString& key,
                                                  const QString& valueName) const override {
        const std::wstring keyName = key.toStdWString();
        const std::wstring name = valueName.toStdWString();
        DWORD bytes = 0;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, keyName.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                         nullptr, &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        if (RegGetValueW(HKEY_LOCAL_MACHINE, keyName.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                         buffer.data(), &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        // RegGetValueW terminates the string; the terminating zero is not part of the value.
        return QString::fromWCharArray(buffer.data());
    }
};
using SystemRegistryReader = Win32Registry;
#else
// This system keeps no registry, so no value is ever there.
class EmptyRegistry final : public RegistryReader {
  public:
    std::optional<QString> ReadLocalMachineString(const QString&, const QString&) const override {
        return std::nullopt;
    }
};
using SystemRegistryReader = EmptyRegistry;
#endif

// The program file is started as it is, with no arguments and no shell in between, so that no
// text from outside is ever interpreted as a command line.
class DetachedProcessLauncher final : public ProcessLauncher {
  public:
    bool StartProgram(const QString& programPath) override {
        return !programPath.isEmpty() && QProcess::startDetached(programPath, QStringList());
    }
};

} // namespace

const RegistryReader& SystemRegistry() {
    static const SystemRegistryReader registry;
    return registry;
}

ProcessLauncher& DesktopProcessLauncher() {
    static DetachedProcessLauncher launcher;
    return launcher;
}
