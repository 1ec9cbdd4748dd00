// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ProofingSettings.h"

#include "core/ErrorReport.h"
#include "core/StoredSettings.h"

namespace orv::run {

bool IgnoreUppercaseSetting()
{
    try {
        return core::Stored::IgnoreUppercase.boolean();
    } catch (const core::Failure &) {
        return true;
    }
}

} // namespace orv::run
