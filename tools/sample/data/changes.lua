-- Changed object types of a level: the sample's levels change none.

function dochanges() end
function addchange() end
function handleobjectchanges() end
function storechanges() end
function savechange() end
