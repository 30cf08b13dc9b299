#include "store/vrn.h"

VRN::VRN() = default;

VRN::~VRN() = default;
