#include "X3DRect.h"
