#include "platform/login_item.h"

#import <ServiceManagement/ServiceManagement.h>

namespace tarvello::platform {

int loginItemStatus() {
    return static_cast<int>(SMAppService.mainAppService.status);
}

bool registerLoginItem() {
    return [SMAppService.mainAppService registerAndReturnError:nil];
}

bool unregisterLoginItem() {
    return [SMAppService.mainAppService unregisterAndReturnError:nil];
}

}  // namespace tarvello::platform
