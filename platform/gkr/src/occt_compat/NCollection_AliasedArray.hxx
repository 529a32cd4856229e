// Stand-in for an engine header that the distribution's development package omits
// (its Poly_ArrayOfNodes.hxx includes it). Only this library's sources see it; the
// layout follows the engine's class so that inline accessors stay compatible. The
// release it follows is in CheckVersion.cmake, which stops the build on any other.
#ifndef _NCollection_AliasedArray_HeaderFile
#define _NCollection_AliasedArray_HeaderFile

#include <NCollection_DefineAlloc.hxx>
#include <Standard_DimensionMismatch.hxx>
#include <Standard_OutOfMemory.hxx>
#include <Standard_OutOfRange.hxx>
#include <Standard_TypeMismatch.hxx>
#include <Standard.hxx>
#include <Standard_TypeDef.hxx>

#include <cstring>
#include <utility>

// A run of mySize elements, each myStride bytes wide, whose element type is named only on access.
// The array either owns an aligned block or is a view of memory held elsewhere, and myDeletable
// tells the two apart: the destructor, Move and Resize free the block only when it is set. Copy
// construction and Resize always end with owned storage or an empty array, while moving hands over
// whichever state the source had.
template <int MyAlignSize = 16>
class NCollection_AliasedArray {
public:
    DEFINE_STANDARD_ALLOC

    NCollection_AliasedArray(Standard_Integer theStride)
        : myData(NULL), myStride(theStride), mySize(0), myDeletable(false) {}
    NCollection_AliasedArray(Standard_Integer theStride, Standard_Integer theLength)
        : myData(NULL), myStride(theStride), mySize(theLength), myDeletable(true) {
        // The new elements are left uninitialised. A zero or negative length gives an empty array
        // that owns nothing.
        if (theLength > 0) {
            myData = (Standard_Byte*)Standard::AllocateAligned(SizeBytes(), MyAlignSize);
            if (myData == NULL) throw Standard_OutOfMemory("NCollection_AliasedArray: allocation failed");
        } else {
            mySize = 0;
            myDeletable = false;
        }
    }
    // Copying a view gives an independent block, since the elements are duplicated and not the
    // pointer.
    NCollection_AliasedArray(const NCollection_AliasedArray& theOther)
        : myData(NULL), myStride(theOther.Stride()), mySize(theOther.Length()), myDeletable(false) {
        if (mySize != 0) {
            myDeletable = true;
            myData = (Standard_Byte*)Standard::AllocateAligned(SizeBytes(), MyAlignSize);
            if (myData == NULL) throw Standard_OutOfMemory("NCollection_AliasedArray: allocation failed");
            // Assign rejects a null destination, so the block has to be allocated first.
            Assign(theOther);
        }
    }
    NCollection_AliasedArray(NCollection_AliasedArray&& theOther)
        : myData(theOther.myData), myStride(theOther.myStride), mySize(theOther.mySize), myDeletable(theOther.myDeletable) {
        // The source keeps its pointer and size but becomes a view of the block, so exactly one
        // array frees it.
        theOther.myDeletable = false;
    }
    // Wraps existing storage without copying: theBegin is the first of theLength adjacent
    // elements, and that storage must outlive the view. The stride is the size of the type, so
    // three packed 4-byte floats give 12.
    template <typename Type_t>
    NCollection_AliasedArray(const Type_t& theBegin, Standard_Integer theLength)
        : myData((Standard_Byte*)&theBegin), myStride((int)sizeof(Type_t)), mySize(theLength), myDeletable(false) {}
    ~NCollection_AliasedArray() {
        if (myDeletable) Standard::FreeAligned(myData);
    }

    Standard_Integer Stride() const { return myStride; }
    Standard_Integer Size() const { return mySize; }
    Standard_Integer Length() const { return mySize; }
    Standard_Boolean IsEmpty() const { return mySize == 0; }
    Standard_Integer Lower() const { return 0; }
    // Gives -1 for an empty array, so a loop from Lower() to Upper() does not run.
    Standard_Integer Upper() const { return mySize - 1; }
    Standard_Boolean IsDeletable() const { return myDeletable; }
    // Tells of ownership, not of having data: a view answers false although it points to elements.
    Standard_Boolean IsAllocated() const { return myDeletable; }
    // Both factors are widened before multiplying, as the product can exceed a 32-bit integer: 24
    // bytes times 100,000,000 elements is 2,400,000,000.
    Standard_Size SizeBytes() const { return size_t(myStride) * size_t(mySize); }

    NCollection_AliasedArray& Assign(const NCollection_AliasedArray& theOther) {
        if (&theOther == this) return *this;
        // Copies into the existing storage and never reallocates, so stride and byte count must
        // match and both sides must have data. Assigning one empty array to another therefore
        // throws as well. For a view, the copy writes into the memory it wraps.
        if (myStride != theOther.myStride || SizeBytes() != theOther.SizeBytes() || theOther.myData == NULL || myData == NULL)
            throw Standard_DimensionMismatch("NCollection_AliasedArray::Assign(), arrays have different size");
        if (myData != theOther.myData) std::memcpy(myData, theOther.myData, SizeBytes());
        return *this;
    }
    NCollection_AliasedArray& Move(NCollection_AliasedArray& theOther) {
        if (&theOther == this) return *this;
        // The old block goes before its pointer is overwritten; the self-check above keeps this
        // from freeing the data about to be taken.
        if (myDeletable) Standard::FreeAligned(myData);
        myStride = theOther.myStride;
        mySize = theOther.mySize;
        myDeletable = theOther.myDeletable;
        myData = theOther.myData;
        // Ownership moves with the pointer, and theOther stays behind as a view of the same
        // elements.
        theOther.myDeletable = false;
        return *this;
    }
    NCollection_AliasedArray& operator=(const NCollection_AliasedArray& theOther) { return Assign(theOther); }
    NCollection_AliasedArray& operator=(NCollection_AliasedArray&& theOther) { return Move(theOther); }

    void Resize(Standard_Integer theLength, Standard_Boolean theToCopyData) {
        if (theLength <= 0) throw Standard_RangeError("NCollection_AliasedArray::Resize, wrong length");
        Standard_Byte* anOld = myData;
        Standard_Integer anOldLen = mySize;
        myData = (Standard_Byte*)Standard::AllocateAligned(size_t(myStride) * size_t(theLength), MyAlignSize);
        if (myData == NULL) throw Standard_OutOfMemory("NCollection_AliasedArray: allocation failed");
        // Copies the shorter of the two lengths: going from 10 to 4 keeps the first 4, going from
        // 4 to 10 keeps 4 and leaves 6 uninitialised.
        if (theToCopyData && anOld != NULL)
            std::memcpy(myData, anOld, size_t(myStride) * size_t(theLength < anOldLen ? theLength : anOldLen));
        // Freed only after the copy has read from it. A view's memory is left alone, and the array
        // owns its new block from here on. Pointers and references into an owned old block are
        // invalid afterwards.
        if (myDeletable) Standard::FreeAligned(anOld);
        mySize = theLength;
        myDeletable = true;
    }

    const Standard_Byte* value(Standard_Integer theIndex) const {
        Standard_OutOfRange_Raise_if(theIndex < 0 || theIndex >= mySize, "NCollection_AliasedArray::value(), out of range index");
        // The offset is in bytes: with a stride of 12, index 3 starts at byte 36.
        return myData + size_t(myStride) * size_t(theIndex);
    }
    Standard_Byte* changeValue(Standard_Integer theIndex) {
        Standard_OutOfRange_Raise_if(theIndex < 0 || theIndex >= mySize, "NCollection_AliasedArray::changeValue(), out of range index");
        return myData + size_t(myStride) * size_t(theIndex);
    }
    template <typename Type_t>
    const Type_t& Value(Standard_Integer theIndex) const {
        // Compares sizes only, so a different type of the same size passes; the caller must name
        // the type that was stored.
        Standard_TypeMismatch_Raise_if(size_t(myStride) != sizeof(Type_t), "NCollection_AliasedArray::Value(), wrong type");
        return *reinterpret_cast<const Type_t*>(value(theIndex));
    }
    template <typename Type_t>
    Type_t& ChangeValue(Standard_Integer theIndex) {
        Standard_TypeMismatch_Raise_if(size_t(myStride) != sizeof(Type_t), "NCollection_AliasedArray::ChangeValue(), wrong type");
        return *reinterpret_cast<Type_t*>(changeValue(theIndex));
    }
    template <typename Type_t>
    void SetValue(Standard_Integer theIndex, const Type_t& theValue) { ChangeValue<Type_t>(theIndex) = theValue; }

protected:
    Standard_Byte* myData;
    Standard_Integer myStride;
    Standard_Integer mySize;
    // True only while myData is a block from AllocateAligned that this array has to free.
    Standard_Boolean myDeletable;
};

#endif
