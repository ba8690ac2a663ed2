#pragma once

#include <memory>

namespace orvane {

class TfBattle;
class TfMain;
class TfUnit;
class TmCommon;

/// The program's four long-lived objects, created in the order that their dependencies need:
/// the frame before any child, the module before the calculator (its editable columns take the module's
/// style), the unit window before the calculator (whose show handler reads the unit table).
class Application final
{
public:
    Application();
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    TfMain *fMain;
    TmCommon *mCommon;
    TfUnit *fUnit;
    TfBattle *fBattle;

private:
    std::unique_ptr<TfMain> m_main;
    std::unique_ptr<TmCommon> m_common;
};

} // namespace orvane
