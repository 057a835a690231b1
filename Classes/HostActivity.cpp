/*
 * Asks the host activity for its gift count through JNI.
 */
#include "HostActivity.h"

#include "RV/RV_JniManage.h"

int hostGiftCount() {
    return RV_JniManage::sharedManage()->getStaticMethodWithInt_R(kHostActivityClassPath,
                                                                  "getGiftNum");
}
