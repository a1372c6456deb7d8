import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../index.css";
// Starts the cloud clients once, before anything is mounted.
import "../shared/cloud";
import App from "./App";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
