/*
 * Raises the ready flag, then emits changed() so watchers redraw.
 */
#include "state/Home_Provider.h"

namespace calvetra {

void Home_Provider::change()
{
    m_ready = true;
    emit changed();
}

} // namespace calvetra
