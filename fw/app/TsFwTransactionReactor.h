#pragma once
// Hands the end and the abort of a document's outermost transaction to the
// application object of the document's drawing.
#include <tsme/TsMeTransactionMgr.h>

class TsFwTransactionReactor : public TsMeTransactionReactor {
public:
    void transactionAboutToAbort(int depth, TsMeTransactionMgr* mgr) override;
    void transactionAborted(int depth, TsMeTransactionMgr* mgr) override;
    void endCalledOnOutermostTransaction(int depth, TsMeTransactionMgr* mgr) override;
};
