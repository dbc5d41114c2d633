#pragma once
// Everything of the Vorl library.

#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/conv.h"
#include "vorl/entity.h"
#include "vorl/ifdata.h"
#include "vorl/instr.h"
#include "vorl/layout.h"
#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/project.h"
#include "vorl/rix.h"
#include "vorl/root.h"
#include "vorl/transaction.h"
#include "vorl/values.h"
#include "vorl/vocabulary.h"
#include "vorl/wrappers.h"
