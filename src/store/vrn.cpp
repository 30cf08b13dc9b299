/*
 * Creates and destroys VRN where PostingStretch is complete, as m_stretch's unique_ptr needs.
 */
#include "store/vrn.h"

#include "store/posting_stretch.h"

VRN::VRN() = default;

VRN::~VRN() = default;
