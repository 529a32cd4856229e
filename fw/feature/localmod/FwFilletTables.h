#pragma once
// The working tables of one fillet compute: the target edges by edge-id index
// and, once the kernel has made a blend sheet, which body edge or vertex each
// blend face stands for and the naming number of each edge-blend face. Nothing
// in them outlives the compute: a compute clears them when it starts and when
// it ends (FilletTablesScope), so a failed compute leaves nothing for the next.
#include <vector>

class EDGE;
class FACE;
class VERTEX;

namespace FwLocalMod {

struct FilletTables {
    // Entry i: the edge that edge id i resolved to (null when none); entries
    // past the ids are edges the compute added (tangent chains, split pieces).
    std::vector<EDGE*> edgeArray;
    // Index-aligned: the body edge edge-blend face i blends, the face, and its number.
    std::vector<EDGE*> edgeToBlend;
    std::vector<FACE*> edgeBlendSheet;
    std::vector<int> edgeIndices;
    // Index-aligned: the body vertex vertex-blend face i blends, and the face.
    std::vector<VERTEX*> vertexToBlend;
    std::vector<FACE*> vertexBlendSheet;
    // Blend faces not yet assigned to an edge or a vertex.
    std::vector<FACE*> protoBlendSheet;

    void clearBlendFaces()
    {
        edgeToBlend.clear();
        edgeBlendSheet.clear();
        edgeIndices.clear();
        vertexToBlend.clear();
        vertexBlendSheet.clear();
        protoBlendSheet.clear();
    }
    void clear()
    {
        edgeArray.clear();
        clearBlendFaces();
    }
    // Position of the edge in edgeArray, -1 when absent.
    int position(const EDGE* edge) const
    {
        for (std::size_t i = 0; i < edgeArray.size(); ++i)
            if (edge != nullptr && edgeArray[i] == edge)
                return static_cast<int>(i);
        return -1;
    }
};

// Clears the tables on entry and on every way out of a compute.
class FilletTablesScope {
public:
    explicit FilletTablesScope(FilletTables& tables) : mTables(tables) { mTables.clear(); }
    ~FilletTablesScope() { mTables.clear(); }
    FilletTablesScope(const FilletTablesScope&) = delete;
    FilletTablesScope& operator=(const FilletTablesScope&) = delete;

private:
    FilletTables& mTables;
};

} // namespace FwLocalMod
