// Every program module's globals put back as loading the program leaves them,
// so that a test starts from a freshly loaded program. Header-only: a test
// links only the program libraries it tests, and calls the matching helper.
#pragma once

#include "common/services.h"
#include "install/documentation.h"
#include "install/menu.h"
#include "install/procedure.h"
#include "toolkit/draw.h"
#include "toolkit/icons.h"
#include "toolkit/mouse.h"
#include "zechomat/bac/bac.h"
#include "zechomat/bac/data.h"
#include "zechomat/calculator/engine.h"
#include "zechomat/datafiles/datafiles.h"
#include "zechomat/lexicon/lexicon.h"
#include "zechomat/shell/events.h"
#include "zechomat/shell/startup.h"

namespace testing_support {

inline void ResetCommonGlobals() { ResetServicesModule(); }

inline void ResetToolkitGlobals() {
  ResetCommonGlobals();
  ResetDrawModule();
  ResetIconsModule();
  ResetMouseModule();
}

inline void ResetZechomatGlobals() {
  ResetToolkitGlobals();
  ResetStartupModule();
  ResetEventsModule();
  ResetDataModule();
  ResetComputeModule();
  ResetFileListModule();
  ResetLexiconModule();
  ResetEngineModule();
}

inline void ResetInstallGlobals() {
  ResetCommonGlobals();
  ResetMenuModule();
  ResetProcedureModule();
  ResetDocumentationModule();
}

}  // namespace testing_support
