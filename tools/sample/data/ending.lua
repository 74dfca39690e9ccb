-- The sample has no ending sequence of its own.

function ending() end
function customending_win() end
