#include "Platform/window/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Quarn::Platform;

namespace {

/// Sets or clears an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : m_Name(name) {
        const char* old = std::getenv(name);
        m_Had = old != nullptr;
        if (m_Had)
            m_Old = old;
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnvironment() { m_Had ? setenv(m_Name, m_Old.c_str(), 1) : unsetenv(m_Name); }

private:
    const char* m_Name;
    bool m_Had = false;
    std::string m_Old;
};

TEST(MessageBoxTest, WithoutADialogTheTextGoesToStandardError) {
    struct Case {
        const char* display;
        const char* noDialogs;
    };
    // Never a case with a display and no opt-out: a real dialog would wait for a click.
    const Case cases[] = {{nullptr, nullptr}, {":99", "1"}, {nullptr, "1"}};
    for (const Case& c : cases) {
        ScopedEnvironment display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", nullptr),
            noDialogs("TUMBLEWRECK_NO_DIALOGS", c.noDialogs);
        EXPECT_FALSE(messageBoxesAreDialogs());
        ::testing::internal::CaptureStderr();
        showMessageBox("Warning", "There was an error creating the shadow map", MessageBoxKind::Warning);
        EXPECT_EQ("[Warning] There was an error creating the shadow map\n",
                  ::testing::internal::GetCapturedStderr());
    }
}

} // namespace
