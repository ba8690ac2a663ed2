/*
 * Creates the frame, the module, the unit window and the calculator, shows both windows, then
 * registers them with the frame; the public pointers alias objects owned by the members or by the
 * frame.
 */
#include "app/application.h"

#include "windows/ufBattle.h"
#include "windows/ufMain.h"
#include "windows/ufUnit.h"
#include "windows/umCommon.h"

namespace orvane {

Application::Application()
    : fMain(nullptr), mCommon(nullptr), fUnit(nullptr), fBattle(nullptr), m_main(std::make_unique<TfMain>()),
      m_common(nullptr)
{
    fMain = m_main.get();
    m_common = std::make_unique<TmCommon>();
    mCommon = m_common.get();
    // The workspace owns the children from here on.
    fUnit = new TfUnit(fMain);
    fUnit->showAtStart();
    fBattle = new TfBattle(fMain, mCommon, fUnit);
    fBattle->showAtStart();
    fMain->setChildren(fUnit, fBattle);
}

// Defined here, where the frame and module types are complete, so the unique_ptr members can
// delete them.
Application::~Application() = default;

} // namespace orvane
