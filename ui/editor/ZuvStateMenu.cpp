/*
 * An empty component: it paints nothing and lays out no children.
 */
#include "ui/editor/ZuvStateMenu.h"

ZuvStateMenu::ZuvStateMenu() = default;

ZuvStateMenu::~ZuvStateMenu() = default;

void ZuvStateMenu::resized() {}
