#pragma once

#include <QString>

#include <vector>

namespace engine {

/// A node of a report's outline: one per page ("Página 3") and, inside the page where it starts, one
/// per group value (nested groups nest). Clicking a node shows `page` scrolled to `mmY`.
struct OutlineNode
{
    QString text;
    int page = -1;  // 0-based page index; -1 for the root
    double mmY = 0; // top of the node's place on the page, from the paper's top edge, in mm
    std::vector<OutlineNode> children;
};

} // namespace engine
